/*
 * Buffers the port's input in m_aInput, where m_nInputPos and m_nInputLen mark the unread part,
 * and counts every byte moved each way. The three reads differ only in how they wait.
 * ReadAvailable never waits, ReadOnce flags an empty result, and ReadWithRetry looks again after
 * short pauses.
 */
#include "transfer/serial_link.h"

#include "transfer/zmodem.h"

#include <algorithm>
#include <cstring>

CSerialLink::CSerialLink(IBytePort* pPort, uint32_t* pnError) : m_pPort(pPort), m_pnError(pnError)
{}

int CSerialLink::ReadAvailable(uint8_t* pBuffer, int nMax)
{
    int nDone = 0;
    while (nDone < nMax) {
        // The buffer is refilled only once it is drained. For example, nMax 100 with 30 bytes left
        // copies those 30, then reads the port and takes up to 70 more.
        if (m_nInputPos == m_nInputLen) {
            m_nInputPos = m_nInputLen = 0;
            int n = m_pPort->Read(m_aInput, sizeof m_aInput);
            if (n < 0) {
                // A failed read is a read that brought nothing.
                if (nDone == 0)
                    *m_pnError = ZM_ERR_TIMEOUT;
                return nDone;
            }
            // If nothing is on the line, the call ends with what was copied so far and sets no
            // error.
            if (n == 0)
                return nDone;
            m_nInputLen = n;
            m_nBytesRead += static_cast<uint64_t>(n);
        }
        int n = std::min(nMax - nDone, m_nInputLen - m_nInputPos);
        std::memcpy(pBuffer + nDone, m_aInput + m_nInputPos, static_cast<size_t>(n));
        m_nInputPos += n;
        nDone += n;
    }
    return nDone;
}

int CSerialLink::ReadWithRetry(uint8_t* pBuffer, int nMax)
{
    int n = ReadAvailable(pBuffer, nMax);
    // At most 10 pauses of up to kRetryPauseMs, about 100 ms in all, before the timeout is set.
    for (int i = 1; n == 0 && i < kRetryAttempts; ++i) {
        // The pause ends early when input arrives; the window stays the same.
        m_pPort->WaitReadable(kRetryPauseMs);
        n = ReadAvailable(pBuffer, nMax);
    }
    if (n == 0)
        *m_pnError = ZM_ERR_TIMEOUT;
    return n;
}

int CSerialLink::ReadOnce(uint8_t* pBuffer, int nMax)
{
    int n = ReadAvailable(pBuffer, nMax);
    if (n == 0)
        *m_pnError = ZM_ERR_TIMEOUT;
    return n;
}

int CSerialLink::WriteAll(const uint8_t* pBuffer, int nCount)
{
    int nDone = 0;
    while (nDone < nCount) {
        int n = m_pPort->Write(pBuffer + nDone, static_cast<size_t>(nCount - nDone));
        if (n <= 0) {
            int nError = m_pPort->LastError();
            *m_pnError = static_cast<uint32_t>(nError != 0 ? nError : 5 /* EIO */);
            return 0;
        }
        nDone += n;
        m_nBytesWritten += static_cast<uint64_t>(n);
    }
    return nDone;
}

bool CSerialLink::Purge()
{
    m_nInputPos = m_nInputLen = 0;
    return m_pPort->Purge();
}
