/*
 * Checks the serial port layer against real pseudo-terminals and in-memory lines. It covers how a
 * configured port name maps to a device path, and that OpenSerialPort leaves a line raw at 115200
 * with flow control as it was. It also covers the message the owner gets when opening fails, how
 * CloseSerialPort releases a port, and that a CTermiosPort write blocked for room keeps taking in
 * what arrives. The port name is process-wide state set by SetSerialPortName and read by
 * OpenSerialPort, so each test sets it before opening. Pty gives each line a far end through its
 * master descriptor.
 */
#include "memory_port.h"
#include "recording_owner.h"
#include "test_waits.h"
#include "transfer/serial_link.h"
#include "transfer/serial_port.h"
#include "transfer/termios_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A pty pair: the slave is the "serial port", the master its far end.
class Pty {
public:
    Pty()
    {
        // A failing step leaves SlavePath empty, which the tests assert before using it; O_NOCTTY
        // keeps the pty from becoming the process's controlling terminal.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_strSlave = ::ptsname(m_master);
    }
    ~Pty()
    {
        // Only the master is held here; the slave is opened by its path wherever it is needed.
        if (m_master >= 0)
            ::close(m_master);
    }
    int Master() const { return m_master; }
    const std::string& SlavePath() const { return m_strSlave; }

private:
    int m_master = -1;
    std::string m_strSlave;
};

TEST(SerialPortTest, PortNamesMapToDevices)
{
    EXPECT_EQ(GetSerialPortName(), "COM1");  // every run starts here
    EXPECT_EQ(SerialBaudRate, 115200u);

    // COM1 to COM4 map to /dev/ttyS0 to /dev/ttyS3, and names starting with a slash pass through
    // as paths. Every other name, including lowercase or out-of-range COM names, gives an empty
    // path.
    const std::pair<const char*, const char*> cases[] = {
            {"COM1", "/dev/ttyS0"},
            {"COM2", "/dev/ttyS1"},
            {"COM3", "/dev/ttyS2"},
            {"COM4", "/dev/ttyS3"},
            {"/dev/ttyUSB0", "/dev/ttyUSB0"},
            {"/tmp/stb-tty", "/tmp/stb-tty"},
            {"COM5", ""},
            {"COM0", ""},
            {"com1", ""},
            {"ttyS0", ""},
            {"", ""},
    };
    for (auto [name, device] : cases)
        EXPECT_EQ(SerialDevicePath(name), device) << name;

    // Set and Get share one stored name, so this changes what later OpenSerialPort calls open.
    SetSerialPortName("COM3");
    EXPECT_EQ(GetSerialPortName(), "COM3");
}

TEST(SerialPortTest, OpensARawLineAt115200AndLeavesFlowControlAlone)
{
    Pty pty;
    ASSERT_FALSE(pty.SlavePath().empty());
    {
        // Give the line a state to keep: XON/XOFF on, cooked, echoing.
        int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        // The settings are applied through a separate descriptor and survive its close, because
        // termios state belongs to the terminal, not to the descriptor.
        struct termios tio {};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        tio.c_iflag |= IXON | IXOFF | ICRNL;
        tio.c_lflag |= ICANON | ECHO;
        tio.c_cflag |= PARENB | CSTOPB;
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
        ::close(fd);
    }

    SetSerialPortName(pty.SlavePath());
    CRecordingOwner owner;
    // Opening succeeds with no message to the owner, and the returned port is a CTermiosPort on
    // the pty slave.
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    ASSERT_TRUE(port);
    EXPECT_TRUE(owner.Messages().empty());

    auto* pTty = dynamic_cast<CTermiosPort*>(port.get());
    ASSERT_NE(pTty, nullptr);
    struct termios tio {};
    ASSERT_EQ(::tcgetattr(pTty->Fd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // Flow control is the one setting carried over from what was set above.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    // VMIN and VTIME of 0 make a read return at once with whatever is there, possibly nothing.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);

    // Bytes cross unchanged in both directions (CR stays CR, 0x18 stays 0x18).
    uint32_t nError = 0;
    CSerialLink link(port.get(), &nError);
    const uint8_t out[] = {'r', 'z', '\r', 0x18, 0x8D, 0x00};
    EXPECT_EQ(link.WriteAll(out, sizeof out), 6);
    uint8_t got[6] = {};
    ASSERT_EQ(::read(pty.Master(), got, sizeof got), 6);
    EXPECT_EQ(0, std::memcmp(got, out, 6));

    const uint8_t in[] = {'*', '*', 0x18, 'B', '\r', 0x0A};
    ASSERT_EQ(::write(pty.Master(), in, sizeof in), 6);
    uint8_t back[6] = {};
    int n = 0;
    // ReadWithRetry may return only part of the six bytes, or none, while they cross the pty, so
    // reads go on until all six arrive or 50 calls have passed.
    for (int i = 0; i < 50 && n < 6; ++i)
        n += link.ReadWithRetry(back + n, 6 - n);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(0, std::memcmp(back, in, 6));
}

TEST(SerialPortTest, PortThatCannotBeOpenedOrConfiguredShowsTheMessageOnce)
{
    // The pid and test name keep concurrent runs from sharing a folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("velmora-serial-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "not-a-tty") << "x";

    // The specified text, then the device and the reason, in one message.
    const std::pair<std::string, std::string> cases[] = {
            {(dir / "missing").string(), (dir / "missing").string() + ": no such device."},
            {(dir / "not-a-tty").string(), (dir / "not-a-tty").string() + ": not a serial port."},
            {"COM9", "COM9: no such port (COM1 to COM4, or a device path)."},
    };
    // Each case sets the name, opens, and expects exactly one message: the fixed opening line
    // followed by the case's device and reason.
    for (const auto& [name, reason] : cases) {
        SetSerialPortName(name);
        CRecordingOwner owner;
        EXPECT_FALSE(OpenSerialPort(owner)) << name;
        EXPECT_EQ(owner.Messages(),
                  std::vector<std::string>{"Open fail! You can't open serial port.\n" + reason})
                << name;
    }
    // Root ignores file permissions, so the locked file would open and this case is skipped.
    if (::geteuid() != 0) {
        // A device the user may not open: the usual cause is the dialout group.
        std::ofstream(dir / "locked") << "x";
        // perms::none leaves no read or write permission, so opening fails with a permission
        // error.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
        SetSerialPortName((dir / "locked").string());
        CRecordingOwner owner;
        EXPECT_FALSE(OpenSerialPort(owner));
        ASSERT_EQ(owner.Messages().size(), 1u);
        EXPECT_NE(owner.Messages()[0].find("permission denied; join the dialout group"),
                  std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

// CloseSerialPort destroys the port it is given; this one forwards to a
// line that outlives it so the release can be checked.
class CPortView : public IBytePort {
public:
    // Holds a reference, not ownership, so destroying the view leaves the line and its recorded
    // state for checking.
    explicit CPortView(CMemoryPort& line) : m_line(line) {}
    int Read(uint8_t* p, size_t n) override { return m_line.Read(p, n); }
    int Write(const uint8_t* p, size_t n) override { return m_line.Write(p, n); }
    int LastError() const override { return m_line.LastError(); }
    bool Purge() override { return m_line.Purge(); }
    bool WaitReadable(int ms) override { return m_line.WaitReadable(ms); }
    void Sleep(int ms) override { m_line.Sleep(ms); }
    void DropDtr() override { m_line.DropDtr(); }

private:
    CMemoryPort& m_line;
};

TEST(SerialPortTest, OrderlyReleaseDropsDtrAndFlushes)
{
    CMemoryPort line;
    line.Feed("left over");
    // A null port is accepted, and the line is not touched.
    CloseSerialPort(nullptr);  // nothing to do
    EXPECT_FALSE(line.DtrDropped());

    CloseSerialPort(std::make_unique<CPortView>(line));
    EXPECT_TRUE(line.DtrDropped());
    EXPECT_EQ(line.PurgeCount(), 1);
    EXPECT_EQ(line.Pending(), 0u);
    // The release advances the line's virtual clock by 2 ms, and the purge also discards the bytes
    // fed above.
    EXPECT_EQ(line.NowMs(), 2u);
}

// A far end that has something to say finishes saying it before it reads
// on (a shell echoing what it got, socat writing it out). A write that waits
// for room takes in what arrives meanwhile, or both ends would wait for each
// other until the write time-out; Read then hands out what was taken in, in
// order.
TEST(SerialPortTest, WriteWaitingForRoomTakesInWhatArrives)
{
    Pty pty;
    ASSERT_FALSE(pty.SlavePath().empty());
    std::unique_ptr<CTermiosPort> port(CTermiosPort::Open(pty.SlavePath()));
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->ConfigureRaw(115200));
    ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);

    constexpr size_t kSize = 256 * 1024;    // far more than a pty holds
    constexpr size_t kFarSays = 48 * 1024;  // letters: no XON/XOFF for the line to act on
    std::vector<uint8_t> ours(kSize, 0x55);
    // Set once the test has read what it expects, so the far thread stops even if it has not taken
    // all of our bytes.
    std::atomic<bool> bStop{false};
    size_t nFarGot = 0;
    // The far end writes its kFarSays letters first, in pieces of up to 4096, and only then starts
    // reading. The master is non-blocking, so each write or read returns at once and the loop
    // rechecks bStop.
    std::thread far([&] {
        size_t nSaid = 0;
        std::vector<uint8_t> buf(8192);
        while (!bStop && nFarGot < kSize) {
            if (nSaid < kFarSays) {
                uint8_t said[4096];
                for (size_t i = 0; i < sizeof said; ++i)
                    said[i] = static_cast<uint8_t>('a' + (nSaid + i) % 26);
                ssize_t n = ::write(pty.Master(), said, std::min(sizeof said, kFarSays - nSaid));
                if (n > 0)
                    nSaid += static_cast<size_t>(n);
            } else {
                ssize_t n = ::read(pty.Master(), buf.data(), buf.size());
                if (n > 0)
                    nFarGot += static_cast<size_t>(n);
            }
            // poll waits at most 10 ms for room to write or bytes to read, whichever phase the far
            // end is in.
            struct pollfd pfd {
                pty.Master(), static_cast<short>(nSaid < kFarSays ? POLLOUT : POLLIN), 0
            };
            ::poll(&pfd, 1, 10);
        }
    });

    size_t nWritten = 0;
    while (nWritten < kSize) {
        // Write may take only part of what is left; 0 or an error ends the loop, and the check
        // below then fails on the short total.
        int n = port->Write(ours.data() + nWritten, kSize - nWritten);
        if (n <= 0)
            break;
        nWritten += static_cast<size_t>(n);
    }
    EXPECT_EQ(nWritten, kSize);

    std::vector<uint8_t> heard;
    std::vector<uint8_t> buf(8192);
    // kEventWait bounds how long the test looks for the far end's bytes.
    const auto tEnd = std::chrono::steady_clock::now() + kEventWait;
    while (heard.size() < kFarSays && std::chrono::steady_clock::now() < tEnd) {
        // Read first hands out what Write took in while waiting for room, then what arrived later,
        // in order.
        int n = port->Read(buf.data(), buf.size());
        if (n > 0)
            heard.insert(heard.end(), buf.begin(), buf.begin() + n);
        else
            port->WaitReadable(10);
    }
    bStop = true;
    far.join();
    ASSERT_EQ(heard.size(), kFarSays);
    for (size_t i = 0; i < kFarSays; ++i)
        ASSERT_EQ(heard[i], static_cast<uint8_t>('a' + i % 26)) << i;
}

}  // namespace
