/*
 * Implements the in-memory port. Feed queues bytes that Read hands out in order. Write records
 * each accepted chunk with the virtual clock and passes it to the peer. Waiting and sleeping
 * advance that clock and give the peer a turn to answer.
 */
#include "memory_port.h"

#include <algorithm>

void CMemoryPort::Feed(const void* pData, size_t nCount)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    m_input.insert(m_input.end(), p, p + nCount);
}

std::vector<uint8_t> CMemoryPort::Output() const
{
    std::vector<uint8_t> all;
    for (const WriteRecord& w : m_writes)
        all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
}

int CMemoryPort::Read(uint8_t* pData, size_t nMax)
{
    if (m_bReadFails) {
        m_nLastError = 5;  // EIO
        return -1;
    }
    size_t n = std::min(nMax, m_input.size());
    std::copy_n(m_input.begin(), n, pData);
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}

int CMemoryPort::Write(const uint8_t* pData, size_t nCount)
{
    if (m_nWriteError != 0) {
        m_nLastError = m_nWriteError;
        return -1;
    }
    // A chunk limit of 0 means no limit. With a limit of 4 and 10 bytes, 4 are recorded and
    // returned, and the caller must write the rest.
    size_t n = m_nWriteChunk ? std::min(nCount, m_nWriteChunk) : nCount;
    if (m_bRecording)
        m_writes.push_back({m_nNowMs, std::vector<uint8_t>(pData, pData + n)});
    if (m_pPeer)
        m_pPeer->OnWrite(*this, pData, n);
    return static_cast<int>(n);
}

bool CMemoryPort::Purge()
{
    ++m_nPurges;
    m_input.clear();
    return true;
}

bool CMemoryPort::WaitReadable(int nMs)
{
    // The peer may feed before any time passes. The clock moves only when nothing arrives, so an
    // immediate reply costs no virtual time.
    if (!m_input.empty())
        return true;
    if (m_pPeer)
        m_pPeer->OnIdle(*this);
    if (!m_input.empty())
        return true;
    m_nNowMs += static_cast<uint64_t>(nMs);
    return false;
}

void CMemoryPort::Sleep(int nMs)
{
    m_nNowMs += static_cast<uint64_t>(nMs);
    if (m_pPeer)
        m_pPeer->OnIdle(*this);
}
