#pragma once
// A scripted ZMODEM receiver ("rz" on the receiver) on the far end of an
// in-memory line: it answers the engine's frames as a well-behaved receiver
// would, stores the data it accepts, and can be told to misbehave.

#include "memory_port.h"
#include "zmodem_wire.h"

#include <functional>
#include <map>

namespace zmtest {

class CFakeReceiver : public CMemoryPort::IPeer {
public:
    struct Options {
        uint8_t nCapabilities = 0x23;
        bool bAnswerZrqinit = true;
        // Where the receiver asks the data to start (ZRPOS answering the offer).
        uint32_t nStartAt = 0;
        // Replaces that answer to the file offer; an empty answer is silence.
        std::function<Bytes(const Frame& info)> answerFile;
        // Answer to a ZEOF at the receiver's position; default ZRINIT.
        std::function<Bytes()> answerEof;
        bool bAnswerZfin = true;
        // After the n-th accepted data subpacket (1-based) ask once for this position.
        std::map<int, uint32_t> rposAfterSubpacket;
        // Sees every frame first; returning true skips the default handling.
        std::function<bool(CFakeReceiver&, CMemoryPort&, const Frame&)> intercept;
    };

    CFakeReceiver();
    explicit CFakeReceiver(Options options);

    void OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount) override;

    const WireParser& Wire() const { return m_wire; }
    const std::vector<Frame>& Frames() const { return m_wire.Frames(); }
    const Bytes& Stored() const { return m_stored; }
    const Bytes& FileInfo() const { return m_info; }
    bool GotEof() const { return m_bGotEof; }

    // Sends bytes to the engine and, when they ask for a reposition, tells
    // the parser that a header comes next.
    void Answer(CMemoryPort& port, const Bytes& bytes, bool bReposition = false);

private:
    void Handle(CMemoryPort& port, const Frame& f);

    Options m_options;
    WireParser m_wire;
    size_t m_nHandled = 0;
    bool m_bExpectInfo = false;
    bool m_bAccepting = false;
    uint32_t m_nPos = 0;
    int m_nAccepted = 0;
    Bytes m_stored;
    Bytes m_info;
    bool m_bGotEof = false;
};

}  // namespace zmtest
