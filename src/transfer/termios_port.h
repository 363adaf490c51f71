#pragma once
// A tty device (serial port, USB serial adapter, pty) as a byte port.

#include "transfer/byte_port.h"

#include <string>

class CTermiosPort : public IBytePort {
public:
    // Write time-out: a write that finds no room for this long fails.
    static constexpr int kWriteTimeoutMs = 5000;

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

    int m_fd;
    bool m_bExclusive = false;
    int m_nLastError = 0;
};
