#pragma once
// Byte I/O of the ZMODEM engine over one open port, which the link neither
// opens nor closes. A read that gets nothing sets the engine's error code to
// ZM_ERR_TIMEOUT; a failed write leaves the platform's error code there.
//
// What the line holds is taken in one read and handed out from a small
// buffer, so the engine can read byte by byte without a system call each.

#include "transfer/byte_port.h"

#include <cstdint>

class CSerialLink {
public:
    // Patient reads look this many times in all, pausing between looks.
    static constexpr int kRetryAttempts = 11;
    static constexpr int kRetryPauseMs = 10;

    CSerialLink(IBytePort* pPort, uint32_t* pnError);
    virtual ~CSerialLink() = default;

    CSerialLink(const CSerialLink&) = delete;
    CSerialLink& operator=(const CSerialLink&) = delete;

    // Whatever has arrived, up to nMax bytes, without waiting (0: nothing).
    int ReadAvailable(uint8_t* pBuffer, int nMax);
    // Up to 11 looks about 10 ms apart; 0 sets ZM_ERR_TIMEOUT.
    int ReadWithRetry(uint8_t* pBuffer, int nMax);
    // One look; 0 sets ZM_ERR_TIMEOUT.
    int ReadOnce(uint8_t* pBuffer, int nMax);
    // All nCount bytes, or 0 with the platform's error code set.
    int WriteAll(const uint8_t* pBuffer, int nCount);
    // Drops everything queued in both directions, ours included.
    bool Purge();

    // Bytes moved over the line since the link was made.
    uint64_t BytesRead() const { return m_nBytesRead; }
    uint64_t BytesWritten() const { return m_nBytesWritten; }

private:
    IBytePort* m_pPort;
    uint32_t* m_pnError;
    uint8_t m_aInput[8192];
    int m_nInputPos = 0;
    int m_nInputLen = 0;
    uint64_t m_nBytesRead = 0;
    uint64_t m_nBytesWritten = 0;
};
