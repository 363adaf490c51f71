#pragma once
// A scripted ZMODEM sender ("sz db.dat" on the receiver) on the far end of
// an in-memory line: it offers one file when asked, streams it from
// wherever the engine asks, and can damage chosen parts of its stream.

#include "memory_port.h"
#include "zmodem_wire.h"

#include <functional>
#include <optional>
#include <set>

namespace zmtest {

class CFakeSender : public CMemoryPort::IPeer {
public:
    struct Options {
        Bytes content;
        bool bCrc32 = true;
        size_t nBlock = 1024;
        bool bStartWithZrqinit = true;  // otherwise the offer comes at once
        bool bOfferFile = true;         // false: the session ends with ZFIN at once
        // File information; default "db.dat", NUL, size and lsz's other fields, NUL.
        std::optional<Bytes> info;
        // Subpackets (1-based over the whole run) sent with one data byte flipped.
        std::set<int> damagedSubpackets;
        // The first ZEOF carries this position instead of the size.
        std::optional<uint32_t> firstEofAt;
        // Sees every frame first; returning true skips the default handling.
        std::function<bool(CFakeSender&, CMemoryPort&, const Frame&)> intercept;
    };

    explicit CFakeSender(Options options) : m_options(std::move(options)) {}

    void OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount) override;

    const std::vector<Frame>& Frames() const { return m_wire.Frames(); }
    std::string Text() const { return m_wire.Text(); }
    // Positions the engine asked for with ZRPOS, in order.
    const std::vector<uint32_t>& Repositions() const { return m_repositions; }
    int SubpacketsSent() const { return m_nSubpackets; }

    Bytes Offer() const;
    Bytes StreamFrom(uint32_t nPosition);

private:
    void Handle(CMemoryPort& port, const Frame& f);

    Options m_options;
    WireParser m_wire;
    size_t m_nHandled = 0;
    bool m_bStarted = false;
    bool m_bEofSent = false;
    bool m_bFirstEof = true;
    int m_nSubpackets = 0;
    std::vector<uint32_t> m_repositions;
};

}  // namespace zmtest
