#pragma once
// The serial line as the engine sees it: a byte queue in each direction.
// CSerialLink is written against this interface only, so the ZMODEM engine
// runs over a real tty (CTermiosPort) or over an in-memory line in tests
// (CMemoryPort, in the tests).

#include <cstddef>
#include <cstdint>

class IBytePort {
public:
    virtual ~IBytePort() = default;

    // Takes up to nMax bytes that have already arrived, never waiting.
    // Returns the count (0 when nothing is queued) or -1 when the port failed.
    virtual int Read(uint8_t* pData, size_t nMax) = 0;

    // Writes some of the bytes, waiting for room at most the port's write
    // time-out. Returns the count taken (at least 1) or -1 on failure, with
    // the reason in LastError().
    virtual int Write(const uint8_t* pData, size_t nCount) = 0;

    // Platform error code (errno) of the last failed Read or Write.
    virtual int LastError() const = 0;

    // Drops everything queued in both directions.
    virtual bool Purge() = 0;

    // Waits at most nMs for input to arrive; true when some is queued.
    virtual bool WaitReadable(int nMs) = 0;

    // A fixed pause of the protocol (between shell commands, before "exit").
    virtual void Sleep(int nMs) = 0;

    // Lowers DTR, the modem's signal that the line is being released.
    virtual void DropDtr() = 0;
};
