#pragma once
// An in-memory serial line for tests and benchmarks. The far end is a peer
// object called synchronously: it sees every write and may answer by
// feeding bytes back. Time is virtual: waiting for input with nothing to
// come and the protocol's pauses only move the port's clock, so a silent
// line costs nothing and pauses can be checked exactly.

#include "transfer/byte_port.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

class CMemoryPort : public IBytePort {
public:
    class IPeer {
    public:
        virtual ~IPeer() = default;
        // Every chunk the local side writes, in order.
        virtual void OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount) = 0;
        // The local side waits for input or pauses; the peer may feed now.
        virtual void OnIdle(CMemoryPort& /*port*/) {}
    };

    struct WriteRecord {
        uint64_t nAtMs;
        std::vector<uint8_t> bytes;
    };

    void SetPeer(IPeer* pPeer) { m_pPeer = pPeer; }

    // Bytes arriving from the far end.
    void Feed(const void* pData, size_t nCount);
    void Feed(std::string_view text) { Feed(text.data(), text.size()); }
    size_t Pending() const { return m_input.size(); }

    // Everything written, each write with the virtual time it was made at.
    const std::vector<WriteRecord>& Writes() const { return m_writes; }
    std::vector<uint8_t> Output() const;

    uint64_t NowMs() const { return m_nNowMs; }
    int PurgeCount() const { return m_nPurges; }
    bool DtrDropped() const { return m_bDtrDropped; }

    // Fault settings: writes take at most this many bytes per call; writes
    // fail with this platform error (0: they succeed); reads fail.
    void SetWriteChunk(size_t nMax) { m_nWriteChunk = nMax; }
    void SetWriteError(int nError) { m_nWriteError = nError; }
    void SetReadFailure(bool bFail) { m_bReadFails = bFail; }
    // Keep a record of the writes (on by default; long runs may not want it).
    void SetRecording(bool bRecord) { m_bRecording = bRecord; }

    int Read(uint8_t* pData, size_t nMax) override;
    int Write(const uint8_t* pData, size_t nCount) override;
    int LastError() const override { return m_nLastError; }
    bool Purge() override;
    bool WaitReadable(int nMs) override;
    void Sleep(int nMs) override;
    void DropDtr() override { m_bDtrDropped = true; }

private:
    IPeer* m_pPeer = nullptr;
    std::deque<uint8_t> m_input;
    std::vector<WriteRecord> m_writes;
    uint64_t m_nNowMs = 0;
    int m_nPurges = 0;
    bool m_bDtrDropped = false;
    size_t m_nWriteChunk = 0;
    int m_nWriteError = 0;
    bool m_bReadFails = false;
    bool m_bRecording = true;
    int m_nLastError = 0;
};
