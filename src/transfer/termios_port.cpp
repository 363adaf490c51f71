#include "transfer/termios_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

speed_t SpeedConstant(uint32_t nBaudRate)
{
    switch (nBaudRate) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B0;
    }
}

}  // namespace

CTermiosPort* CTermiosPort::Open(const std::string& strDevice)
{
    // Non-blocking: a modem port without carrier must not hang the open, and
    // reads only ever take what is queued.
    int fd = ::open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Only a terminal is a serial line.
    if (!::isatty(fd)) {
        ::close(fd);
        errno = ENOTTY;
        return nullptr;
    }
    auto* pPort = new CTermiosPort(fd);
    // The line belongs to one transfer: no second opener while we hold it.
    pPort->m_bExclusive = ::ioctl(fd, TIOCEXCL) == 0;
    return pPort;
}

CTermiosPort::~CTermiosPort()
{
    if (m_bExclusive)
        ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
}

bool CTermiosPort::ConfigureRaw(uint32_t nBaudRate)
{
    struct termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;

    // The line carries binary ZMODEM frames: no translation, no echo, no
    // signals, no line editing. The flow control bits (IXON, IXOFF, IXANY,
    // CRTSCTS) are left exactly as the driver reported them.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // Reads return at once with whatever is queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    speed_t speed = SpeedConstant(nBaudRate);
    if (speed == B0) {
        errno = EINVAL;
        return false;
    }
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return false;
    return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

int CTermiosPort::Read(uint8_t* pData, size_t nMax)
{
    if (nMax == 0)
        return 0;
    if (m_nHeldPos < m_held.size()) {
        const size_t nTake = std::min(nMax, m_held.size() - m_nHeldPos);
        std::memcpy(pData, m_held.data() + m_nHeldPos, nTake);
        m_nHeldPos += nTake;
        if (m_nHeldPos == m_held.size()) {
            m_held.clear();
            m_nHeldPos = 0;
        }
        return static_cast<int>(nTake);
    }
    ssize_t n = ::read(m_fd, pData, nMax);
    if (n >= 0)
        return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    m_nLastError = errno;
    return -1;
}

int CTermiosPort::Write(const uint8_t* pData, size_t nCount)
{
    if (nCount == 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto tEnd = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    for (;;) {
        ssize_t n = ::write(m_fd, pData, nCount);
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_nLastError = errno;
            return -1;
        }
        auto nLeft =
                std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
        if (nLeft <= 0) {
            m_nLastError = ETIMEDOUT;
            return -1;
        }
        // While there is no room, what the far end sends is taken in: a peer
        // that echoes (a shell whose receiver has died) waits for its echo to
        // be read before it reads more, and would otherwise never make room.
        const bool bHold = m_held.size() < kMaxHeldInput;
        struct pollfd pfd {
            m_fd, static_cast<short>(POLLOUT | (bHold ? POLLIN : 0)), 0
        };
        int r = ::poll(&pfd, 1, static_cast<int>(nLeft));
        if (r < 0 && errno != EINTR) {
            m_nLastError = errno;
            return -1;
        }
        if (r > 0 && (pfd.revents & (POLLERR | POLLNVAL))) {
            m_nLastError = EIO;
            return -1;
        }
        if (r > 0 && bHold && (pfd.revents & POLLIN))
            HoldInput();
    }
}

void CTermiosPort::HoldInput()
{
    if (m_nHeldPos > 0) {
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_nHeldPos));
        m_nHeldPos = 0;
    }
    const size_t nOld = m_held.size();
    m_held.resize(kMaxHeldInput);
    ssize_t n = ::read(m_fd, m_held.data() + nOld, kMaxHeldInput - nOld);
    m_held.resize(nOld + static_cast<size_t>(std::max<ssize_t>(n, 0)));
}

bool CTermiosPort::Purge()
{
    m_held.clear();
    m_nHeldPos = 0;
    return ::tcflush(m_fd, TCIOFLUSH) == 0;
}

bool CTermiosPort::WaitReadable(int nMs)
{
    if (m_nHeldPos < m_held.size())
        return true;
    struct pollfd pfd {
        m_fd, POLLIN, 0
    };
    int r = ::poll(&pfd, 1, nMs);
    if (r > 0 && (pfd.revents & POLLIN))
        return true;
    if (r > 0) {
        // Hung up or broken: nothing will come, but do not spin on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
    }
    return false;
}

void CTermiosPort::Sleep(int nMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

void CTermiosPort::DropDtr()
{
    int nBits = TIOCM_DTR;
    ::ioctl(m_fd, TIOCMBIC, &nBits);
}
