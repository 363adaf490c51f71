#include "serial_fault_relay.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

void MakeRaw(int fd)
{
    struct termios tio {};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
}

// Writes everything unless the relay is stopping or the other side is gone.
// A pty master whose slave nobody holds still takes bytes until its buffer is
// full, so hang-up has to be asked for: without that a relay whose near user
// has left would wait for a reader forever.
void WriteAll(int fd, const uint8_t* p, size_t n, const std::atomic<bool>& bStop)
{
    while (n > 0 && !bStop) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            struct pollfd pfd {
                fd, POLLOUT, 0
            };
            if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & (POLLHUP | POLLERR)))
                return;
        } else {
            return;
        }
    }
}

}  // namespace

CFaultRelay::CFaultRelay(const std::string& strFarTty, Options options) : m_options(options)
{
    m_fdNearMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_fdNearMaster < 0 || ::grantpt(m_fdNearMaster) != 0 || ::unlockpt(m_fdNearMaster) != 0)
        return;
    m_strNearPath = ::ptsname(m_fdNearMaster);
    // The near slave is set raw once and not held: the master reports a
    // hang-up whenever no near user has it open (the settings stay).
    int fdNearSlave = ::open(m_strNearPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fdNearSlave < 0)
        return;
    MakeRaw(fdNearSlave);
    ::close(fdNearSlave);
    m_fdFar = ::open(strFarTty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_fdFar < 0)
        return;
    MakeRaw(m_fdFar);
    m_bReady = true;
    m_thread = std::thread([this] { Run(); });
}

CFaultRelay::~CFaultRelay()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_fdNearMaster, m_fdFar})
        if (fd >= 0)
            ::close(fd);
}

void CFaultRelay::Run()
{
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(m_options.nSeed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const auto tStart = Clock::now();
    struct Direction {
        int from;
        int to;
        uint64_t nMoved = 0;
    };
    Direction dirs[2] = {{m_fdNearMaster, m_fdFar}, {m_fdFar, m_fdNearMaster}};
    std::vector<uint8_t> buf(4096);

    while (!m_bStop) {
        struct pollfd pfds[2] = {{dirs[0].from, POLLIN, 0}, {dirs[1].from, POLLIN, 0}};
        int r = ::poll(pfds, 2, 10);
        if (r <= 0)
            continue;
        bool bIdle = true;
        // Like a line whose near end is unplugged: what the far end sends
        // while no near user has the pty open falls on the floor, so the far
        // end is never held up by a reader that has gone.
        const bool bNearGone = (pfds[0].revents & POLLHUP) != 0;
        if (bNearGone && (pfds[1].revents & POLLIN)) {
            if (::read(m_fdFar, buf.data(), buf.size()) > 0)
                bIdle = false;
            pfds[1].revents = 0;
        }
        for (int d = 0; d < 2; ++d) {
            if (!(pfds[d].revents & POLLIN))
                continue;
            Direction& dir = dirs[d];
            size_t nWant = buf.size();
            if (m_options.nBytesPerSecond > 0) {
                double dElapsed = std::chrono::duration<double>(Clock::now() - tStart).count();
                double dAllowed = dElapsed * static_cast<double>(m_options.nBytesPerSecond) + 256;
                if (dAllowed <= static_cast<double>(dir.nMoved))
                    continue;
                nWant = std::min(nWant,
                                 static_cast<size_t>(dAllowed - static_cast<double>(dir.nMoved)));
            }
            ssize_t n = ::read(dir.from, buf.data(), nWant);
            if (n <= 0)
                continue;
            bIdle = false;
            (d == 0 ? m_nFromNear : m_nFromFar) += static_cast<uint64_t>(n);
            std::vector<uint8_t> out;
            out.reserve(static_cast<size_t>(n));
            for (ssize_t i = 0; i < n; ++i) {
                uint8_t b = buf[static_cast<size_t>(i)];
                if (dir.nMoved++ >= m_options.nGraceBytes) {
                    if (chance(rng) < m_options.dDropRate) {
                        ++m_nDamaged;
                        continue;
                    }
                    if (chance(rng) < m_options.dFlipRate) {
                        ++m_nDamaged;
                        b ^= static_cast<uint8_t>(1u << (rng() % 8));
                    }
                }
                out.push_back(b);
            }
            WriteAll(dir.to, out.data(), out.size(), m_bStop);
        }
        if (bIdle)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
