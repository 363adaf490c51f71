/*
 * Plays the sending side of a ZMODEM session against the engine. Each write from the engine goes
 * through the wire parser, and every newly completed frame is offered first to the intercept hook
 * and then to Handle. Handle starts the session once the text "sz db.dat\r" has been seen. It
 * answers ZRINIT with the file offer or with ZFIN, and answers each ZRPOS by streaming the content
 * from the asked position through a ZEOF. StreamFrom keeps a subpacket count that runs across all
 * of its calls, and both the damaged-subpacket set and the first-ZEOF override are matched against
 * that count.
 */
#include "zmodem_fake_sender.h"

#include <algorithm>

namespace zmtest {

namespace {
constexpr uint8_t kZrqinit = 0, kZrinit = 1, kZfile = 4, kZfin = 8, kZrpos = 9, kZdata = 10,
                  kZeof = 11;
}

void CFakeSender::OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount)
{
    m_wire.Push(pData, nCount, port.NowMs());
    // m_nHandled indexes the parser's frame list, so each frame is handled exactly once, even when
    // one write completes several frames.
    while (m_nHandled < m_wire.Frames().size()) {
        Frame f = m_wire.Frames()[m_nHandled++];
        if (m_options.intercept && m_options.intercept(*this, port, f))
            continue;
        Handle(port, f);
    }
}

Bytes CFakeSender::Offer() const
{
    Bytes info;
    if (m_options.info) {
        // A caller-supplied info is used byte for byte; only the default is built from the content
        // size.
        info = *m_options.info;
    } else {
        std::string text = "db.dat";
        text += '\0';
        text += std::to_string(m_options.content.size()) + " 14733320135 100644 0 1 " +
                std::to_string(m_options.content.size());
        text += '\0';
        info = ToBytes(text);
    }
    Bytes header = m_options.bCrc32 ? Bin32Header(kZfile, 0) : BinHeader(kZfile, 0);
    // The file information goes in one ZCRCW ('k') subpacket followed by XON, in the same CRC
    // width as the header.
    return Concat({header, Subpacket(info, 'k', m_options.bCrc32), {0x11}});
}

Bytes CFakeSender::StreamFrom(uint32_t nPosition)
{
    const Bytes& content = m_options.content;
    Bytes out = m_options.bCrc32 ? Bin32Header(kZdata, nPosition) : BinHeader(kZdata, nPosition);
    // Clamping means a ZRPOS at or past the end still sends one empty 'h' subpacket, because the
    // loop body runs at least once. For example, 2500 bytes with nBlock 1024 from position 0 go
    // out as 1024/i, 1024/i, 452/h.
    size_t pos = std::min<size_t>(nPosition, content.size());
    do {
        size_t n = std::min(m_options.nBlock, content.size() - pos);
        Bytes block(content.begin() + static_cast<std::ptrdiff_t>(pos),
                    content.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        uint8_t end = pos < content.size() ? 'i' : 'h';
        Bytes packet = Subpacket(block, end, m_options.bCrc32);
        // The counter is incremented before the lookup, so subpacket numbers are 1-based across
        // every stream. erase makes each listed number damage at most once. An empty block
        // consumes its number but is sent intact.
        if (m_options.damagedSubpackets.erase(++m_nSubpackets) && !block.empty()) {
            Bytes damaged = block;
            // The low bit of the middle byte is flipped while the CRC is still computed over the
            // original block, so the receiver sees a CRC mismatch.
            damaged[damaged.size() / 2] ^= 0x01;
            packet = SubpacketWithCrcOf(damaged, block, end, m_options.bCrc32);
        }
        out.insert(out.end(), packet.begin(), packet.end());
        if (end == 'h')
            break;
    } while (true);
    uint32_t nEof = static_cast<uint32_t>(content.size());
    // Only the first ZEOF can carry the override, and the flag is cleared even when no override is
    // set.
    if (m_bFirstEof && m_options.firstEofAt)
        nEof = *m_options.firstEofAt;
    m_bFirstEof = false;
    Bytes eof = HexHeader(kZeof, nEof);
    out.insert(out.end(), eof.begin(), eof.end());
    m_bEofSent = true;
    return out;
}

void CFakeSender::Handle(CMemoryPort& port, const Frame& f)
{
    auto feed = [&port](const Bytes& b) { port.Feed(b.data(), b.size()); };
    if (f.kind == Frame::Kind::Text) {
        // Text accumulates across writes, so the command may arrive split. m_bStarted keeps any
        // later match from starting a second session.
        if (!m_bStarted && m_wire.Text().find("sz db.dat\r") != std::string::npos) {
            m_bStarted = true;
            if (!m_options.bOfferFile || m_options.bStartWithZrqinit)
                feed(Concat({ToBytes("rz\r"), HexHeader(kZrqinit, 0)}));
            else
                feed(Offer());
        }
        return;
    }
    if (f.kind != Frame::Kind::Header || !f.bCrcOk)
        return;
    switch (f.type) {
    case kZrinit:
        // Once a ZEOF has gone out, the next ZRINIT is taken as acceptance and ends the session
        // with ZFIN instead of a second offer.
        if (m_options.bOfferFile && !m_bEofSent)
            feed(Offer());
        else
            feed(HexHeader(kZfin, 0));
        break;
    case kZrpos:
        m_repositions.push_back(f.Position());
        feed(StreamFrom(f.Position()));
        break;
    case kZfin:
        // "OO" is the sender's closing reply to the receiver's ZFIN.
        feed(ToBytes("OO"));
        break;
    default:
        break;
    }
}

}  // namespace zmtest
