#pragma once
// A tty device (serial port, USB serial adapter, pty) as a byte port.

#include "transfer/byte_port.h"

#include <string>
#include <vector>

class CTermiosPort : public IBytePort {
public:
    // Write time-out: a write that finds no room for this long fails.
    static constexpr int kWriteTimeoutMs = 5000;
    // Input taken in while a write waits for room, at most.
    static constexpr size_t kMaxHeldInput = 64 * 1024;

    // Opens the device for exclusive use, non-blocking; nullptr with errno
    // set when it cannot be opened.
    static CTermiosPort* Open(const std::string& strDevice);
    ~CTermiosPort() override;

    CTermiosPort(const CTermiosPort&) = delete;
    CTermiosPort& operator=(const CTermiosPort&) = delete;

    // Raw 8N1 at the given rate; flow control stays as the driver has it.
    // False (errno set) when the line state cannot be read or written.
    bool ConfigureRaw(uint32_t nBaudRate);

    int Fd() const { return m_fd; }

    int Read(uint8_t* pData, size_t nMax) override;
    int Write(const uint8_t* pData, size_t nCount) override;
    int LastError() const override { return m_nLastError; }
    bool Purge() override;
    bool WaitReadable(int nMs) override;
    void Sleep(int nMs) override;
    void DropDtr() override;

private:
    explicit CTermiosPort(int fd) : m_fd(fd) {}
    void HoldInput();

    int m_fd;
    // What arrived while a write waited; Read hands it out first.
    std::vector<uint8_t> m_held;
    size_t m_nHeldPos = 0;
    bool m_bExclusive = false;
    int m_nLastError = 0;
};
