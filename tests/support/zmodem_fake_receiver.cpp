/*
 * Fake ZMODEM receiver driven by writes to a CMemoryPort: each write is pushed into m_wire, each
 * new frame is handled once and in order, and replies are fed back into the port. An optional
 * intercept sees each frame first and can swallow it.
 */
#include "zmodem_fake_receiver.h"

namespace zmtest {

namespace {
constexpr uint8_t kZrinit = 1, kZfile = 4, kZfin = 8, kZrpos = 9, kZdata = 10, kZeof = 11,
                  kZrqinit = 0;
}

CFakeReceiver::CFakeReceiver() : CFakeReceiver(Options{}) {}

CFakeReceiver::CFakeReceiver(Options options) : m_options(std::move(options)) {}

void CFakeReceiver::OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount)
{
    m_wire.Push(pData, nCount, port.NowMs());
    // m_nHandled counts frames already processed, so each frame is handled exactly once across
    // writes.
    while (m_nHandled < m_wire.Frames().size()) {
        Frame f = m_wire.Frames()[m_nHandled++];
        if (m_options.intercept && m_options.intercept(*this, port, f))
            continue;
        Handle(port, f);
    }
}

void CFakeReceiver::Answer(CMemoryPort& port, const Bytes& bytes, bool bReposition)
{
    // With bReposition, m_wire is told to expect a header next, before the reply is fed.
    if (bReposition)
        m_wire.ExpectHeader();
    port.Feed(bytes.data(), bytes.size());
}

void CFakeReceiver::Handle(CMemoryPort& port, const Frame& f)
{
    if (f.kind == Frame::Kind::Text)
        return;

    if (f.kind == Frame::Kind::Subpacket) {
        // The first subpacket after a ZFILE is the file info; by default the receiver answers
        // ZRPOS at nStartAt and cuts its stored data to that length.
        if (m_bExpectInfo) {
            m_bExpectInfo = false;
            m_info = f.data;
            Bytes answer;
            if (m_options.answerFile) {
                answer = m_options.answerFile(f);
            } else {
                m_nPos = m_options.nStartAt;
                m_stored.resize(m_nPos);
                answer = HexHeader(kZrpos, m_nPos);
            }
            Answer(port, answer);
            return;
        }
        if (!m_bAccepting)
            return;
        // A bad CRC stops acceptance and asks for the data again from the last good position.
        if (!f.bCrcOk) {
            m_bAccepting = false;
            Answer(port, HexHeader(kZrpos, m_nPos), true);
            return;
        }
        m_stored.insert(m_stored.end(), f.data.begin(), f.data.end());
        m_nPos += static_cast<uint32_t>(f.data.size());
        ++m_nAccepted;
        // Keys count accepted subpackets; for example, {3: 0} sends ZRPOS 0 after the third one
        // and empties the stored data.
        auto it = m_options.rposAfterSubpacket.find(m_nAccepted);
        if (it != m_options.rposAfterSubpacket.end()) {
            m_nPos = it->second;
            m_stored.resize(m_nPos);
            m_bAccepting = false;
            Answer(port, HexHeader(kZrpos, m_nPos), f.end == 'i');
        }
        return;
    }

    if (!f.bCrcOk)
        return;
    switch (f.type) {
    case kZrqinit:
        if (m_options.bAnswerZrqinit)
            Answer(port, HexHeader(kZrinit, Bytes{0, 0, 0, m_options.nCapabilities}));
        break;
    case kZfile:
        m_bExpectInfo = true;
        break;
    case kZdata:
        // Data is accepted only when the ZDATA offset matches the receiver's current position.
        m_bAccepting = f.Position() == m_nPos;
        break;
    case kZeof:
        // A ZEOF at any other offset is answered with ZRPOS at the current position.
        if (f.Position() == m_nPos) {
            m_bGotEof = true;
            Answer(port, m_options.answerEof
                                 ? m_options.answerEof()
                                 : HexHeader(kZrinit, Bytes{0, 0, 0, m_options.nCapabilities}));
        } else {
            Answer(port, HexHeader(kZrpos, m_nPos));
        }
        break;
    case kZfin:
        if (m_options.bAnswerZfin)
            Answer(port, HexHeader(kZfin, 0));
        break;
    default:
        break;
    }
}

}  // namespace zmtest
