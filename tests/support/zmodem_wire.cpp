/*
 * Implements the ZMODEM wire format separately for tests. It provides byte helpers, bit-at-a-time
 * CRC-16 and CRC-32, builders for hex, binary and binary-32 headers and for data subpackets, a
 * describer that flattens frames into comparable strings, and WireParser. The parser buffers raw
 * bytes in m_pending, and ParseOne repeatedly removes one complete frame from the front. ParseOne
 * returns false whenever the buffer ends mid-frame, so the rest waits for the next Push. The
 * header type decides what follows: ZFILE brings one subpacket, ZDATA brings subpackets until one
 * ends in something other than 'i', and the last header's format decides whether those subpackets
 * carry CRC-32.
 */
#include "zmodem_wire.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace zmtest {

namespace {

constexpr uint8_t kZpad = '*';
constexpr uint8_t kZdle = 0x18;

bool IsEnd(uint8_t b)
{
    // 'h' through 'k' are the four subpacket terminators. After a ZDLE they end data instead of
    // standing for an escaped byte.
    return b >= 'h' && b <= 'k';
}

int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a non-hex character; the hex header parser turns such a pair into 0 and keeps
    // going.
    return -1;
}

}  // namespace

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes RandomBytes(size_t nCount, uint32_t nSeed)
{
    std::mt19937 rng(nSeed);
    Bytes bytes(nCount);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because the stream iterator then starts
    // at its end.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const Bytes& content)
{
    std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
}

uint16_t Crc16(const Bytes& data)
{
    uint16_t crc = 0;
    for (uint8_t b : data) {
        // MSB-first with initial value 0 and polynomial 0x1021, so an empty input returns 0.
        crc ^= static_cast<uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

uint32_t Crc32(const Bytes& data)
{
    // Reflected CRC-32: it starts at all ones, shifts right with 0xEDB88320 and is complemented at
    // the end, so an empty input gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

Bytes PositionBytes(uint32_t nPosition)
{
    // Least significant byte first, so 1024 (0x400) gives 00 04 00 00.
    return {static_cast<uint8_t>(nPosition), static_cast<uint8_t>(nPosition >> 8),
            static_cast<uint8_t>(nPosition >> 16), static_cast<uint8_t>(nPosition >> 24)};
}

Bytes HexHeader(uint8_t nType, const Bytes& p, bool bUpperCase)
{
    const char* digits = bUpperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    // p must hold at least four bytes, and only p[0] through p[3] are used.
    Bytes fields{nType, p[0], p[1], p[2], p[3]};
    // The CRC covers the type and the four position bytes and is appended high byte first. A hex
    // header therefore carries seven fields as fourteen hex digits.
    uint16_t crc = Crc16(fields);
    fields.push_back(static_cast<uint8_t>(crc >> 8));
    fields.push_back(static_cast<uint8_t>(crc));
    Bytes out{kZpad, kZpad, kZdle, 'B'};
    for (uint8_t b : fields) {
        out.push_back(static_cast<uint8_t>(digits[b >> 4]));
        out.push_back(static_cast<uint8_t>(digits[b & 15]));
    }
    out.insert(out.end(), {0x0D, 0x0A, 0x11});
    return out;
}

Bytes HexHeader(uint8_t nType, uint32_t nPosition)
{
    return HexHeader(nType, PositionBytes(nPosition));
}

Bytes Escaped(const Bytes& data)
{
    Bytes out;
    for (uint8_t b : data) {
        // The mask picks bytes with bits 5 and 6 both clear, which are 0x00-0x1F and 0x80-0x9F.
        // Each becomes ZDLE followed by the byte XOR 0x40, so 0x11 is sent as 0x18 0x51 and 0x18
        // as 0x18 0x58.
        if ((b & 0x60) == 0) {
            out.push_back(kZdle);
            out.push_back(static_cast<uint8_t>(b ^ 0x40));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

Bytes BinHeader(uint8_t nType, uint32_t nPosition)
{
    Bytes fields = Concat({{nType}, PositionBytes(nPosition)});
    uint16_t crc = Crc16(fields);
    fields.push_back(static_cast<uint8_t>(crc >> 8));
    fields.push_back(static_cast<uint8_t>(crc));
    // Only the type, position and CRC are escaped; the ZPAD ZDLE 'A' lead-in goes out as is.
    return Concat({{kZpad, kZdle, 'A'}, Escaped(fields)});
}

Bytes Bin32Header(uint8_t nType, uint32_t nPosition)
{
    Bytes fields = Concat({{nType}, PositionBytes(nPosition)});
    uint32_t crc = Crc32(fields);
    // The CRC-32 follows least significant byte first, reusing PositionBytes for that order.
    Bytes all = Concat({fields, PositionBytes(crc)});
    return Concat({{kZpad, kZdle, 'C'}, Escaped(all)});
}

Bytes AbortSequence()
{
    Bytes abort(10, kZdle);  // CAN is ZDLE
    abort.insert(abort.end(), 10, 0x08);
    abort.push_back(0x00);
    return abort;
}

Bytes Subpacket(const Bytes& data, uint8_t nEnd, bool bCrc32)
{
    return SubpacketWithCrcOf(data, data, nEnd, bCrc32);
}

Bytes SubpacketWithCrcOf(const Bytes& data, const Bytes& crcData, uint8_t nEnd, bool bCrc32)
{
    // The CRC covers the terminator as well as the data. Passing different crcData makes the
    // checksum describe bytes that were never sent.
    Bytes covered = Concat({crcData, {nEnd}});
    Bytes crc;
    if (bCrc32) {
        crc = PositionBytes(Crc32(covered));
    } else {
        uint16_t c = Crc16(covered);
        // CRC-16 goes high byte first here, while CRC-32 above goes low byte first.
        crc = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    return Concat({Escaped(data), {kZdle, nEnd}, Escaped(crc)});
}

std::vector<std::string> Describe(const std::vector<Frame>& frames)
{
    static const char* const kNames[] = {"ZRQINIT", "ZRINIT", "ZSINIT", "ZACK", "ZFILE",
                                         "ZSKIP",   "ZNAK",   "ZABORT", "ZFIN", "ZRPOS",
                                         "ZDATA",   "ZEOF",   "ZFERR",  "ZCRC", "ZCHALLENGE",
                                         "ZCOMPL",  "ZCAN"};
    std::vector<std::string> lines;
    for (const Frame& f : frames) {
        std::string line;
        switch (f.kind) {
        case Frame::Kind::Text:
            // Consecutive text is one line: how it was split into writes does not matter.
            if (!lines.empty() && lines.back().rfind("T:", 0) == 0) {
                lines.back() += ToText(f.text);
                continue;
            }
            line = "T:" + ToText(f.text);
            break;
        case Frame::Kind::Header:
            // Types 0-16 are named from the table; any larger type is shown as "type" followed by
            // its number.
            line = f.type < 17 ? kNames[f.type] : "type" + std::to_string(f.type);
            line += "/";
            line += f.format;
            // Positions are shown only for ZRPOS, ZDATA and ZEOF, for example "ZRPOS/C@2048".
            if (f.type == 9 || f.type == 10 || f.type == 11)
                line += "@" + std::to_string(f.Position());
            break;
        case Frame::Kind::Subpacket:
            // The length counts unescaped data bytes, so a 1024-byte block ending in 'i' reads
            // "sub:1024/i".
            line = "sub:" + std::to_string(f.data.size()) + "/" + static_cast<char>(f.end);
            break;
        }
        // Text carries no CRC, so only headers and subpackets can be marked BAD.
        if (f.kind != Frame::Kind::Text && !f.bCrcOk)
            line += " BAD";
        lines.push_back(line);
    }
    return lines;
}

int CountFrames(const std::vector<std::string>& lines, const std::string& strPrefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        // rfind anchored at position 0 is a prefix test.
        return l.rfind(strPrefix, 0) == 0;
    }));
}

// ---------------------------------------------------------------------------

void WireParser::Push(const uint8_t* pData, size_t nCount, uint64_t nAtMs)
{
    // Bytes are appended and as many complete frames as possible are taken off. Each frame is
    // stamped with the time of the write that completed it.
    m_pending.insert(m_pending.end(), pData, pData + nCount);
    while (ParseOne(nAtMs)) {
    }
}

std::string WireParser::Text() const
{
    std::string all;
    for (const Frame& f : m_frames)
        if (f.kind == Frame::Kind::Text)
            all += ToText(f.text);
    return all;
}

bool WireParser::ReadEscaped(size_t& i, uint8_t& b, bool& bEnd) const
{
    bEnd = false;
    // False means the input ran out. The caller then drops the partial frame and reparses it from
    // the start of m_pending after the next Push.
    if (i >= m_pending.size())
        return false;
    if (m_pending[i] != kZdle) {
        b = m_pending[i++];
        return true;
    }
    // A ZDLE at the very end waits for the byte after it.
    if (i + 1 >= m_pending.size())
        return false;
    uint8_t x = m_pending[i + 1];
    i += 2;
    // An escaped terminator is returned unchanged with bEnd set; any other escaped byte is XORed
    // back with 0x40.
    if (IsEnd(x)) {
        bEnd = true;
        b = x;
    } else {
        b = static_cast<uint8_t>(x ^ 0x40);
    }
    return true;
}

bool WireParser::ParseSubpacket(size_t& i, Frame& f)
{
    f.kind = Frame::Kind::Subpacket;
    // The CRC width comes from the format of the last header, since a subpacket carries no format
    // of its own.
    f.bCrc32 = m_bSubCrc32;
    for (;;) {
        uint8_t b;
        bool bEnd;
        if (!ReadEscaped(i, b, bEnd))
            return false;
        if (!bEnd) {
            f.data.push_back(b);
            continue;
        }
        f.end = b;
        Bytes crc;
        // The CRC has fixed length, so its bytes are kept even when one decodes as a terminator.
        for (int k = 0; k < (f.bCrc32 ? 4 : 2); ++k) {
            uint8_t c;
            bool bCrcEnd;
            if (!ReadEscaped(i, c, bCrcEnd))
                return false;
            crc.push_back(c);
        }
        Bytes covered = Concat({f.data, {f.end}});
        if (f.bCrc32)
            f.bCrcOk = crc == PositionBytes(Crc32(covered));
        else
            f.bCrcOk = crc == Bytes{static_cast<uint8_t>(Crc16(covered) >> 8),
                                    static_cast<uint8_t>(Crc16(covered))};
        // Only a ZCRCW ('k') subpacket may be followed by XON, and that XON is consumed only if it
        // is already buffered.
        if (f.end == 'k' && i < m_pending.size() && m_pending[i] == 0x11) {
            f.bXonAfter = true;
            ++i;
        }
        return true;
    }
}

bool WireParser::ParseOne(uint64_t nAtMs)
{
    if (m_pending.empty())
        return false;
    Frame f;
    f.nAtMs = nAtMs;
    size_t i = 0;

    // A nonzero count means subpackets are expected, so bytes are read as data even when one is
    // '*'.
    if (m_nSubpackets != 0) {
        if (!ParseSubpacket(i, f))
            return false;
        // After ZFILE (count 1) a single subpacket ends the run. After ZDATA (count -1) the run
        // ends at the first terminator other than 'i', so i, i, h ends after the third.
        if (m_nSubpackets == 1 || f.end != 'i')
            m_nSubpackets = 0;
    } else if (m_pending[0] == kZpad) {
        auto at = [&](size_t k) { return k < m_pending.size() ? m_pending[k] : -1; };
        // Four bytes are enough to tell the three header formats and plain text apart.
        if (m_pending.size() < 4)
            return false;
        if (at(1) == kZpad && at(2) == kZdle && at(3) == 'B') {
            // The parser waits for 4 lead-in bytes, 14 hex digits and room for the 3-byte trailer,
            // so a header whose trailer is still on its way is not cut short.
            if (m_pending.size() < 4 + 14 + 3)
                return false;
            f.kind = Frame::Kind::Header;
            f.format = 'B';
            Bytes v;
            for (int k = 0; k < 7; ++k) {
                int hi = HexValue(m_pending[4 + 2 * k]);
                int lo = HexValue(m_pending[5 + 2 * k]);
                v.push_back(static_cast<uint8_t>((hi < 0 || lo < 0) ? 0 : hi << 4 | lo));
            }
            f.type = v[0];
            std::copy(v.begin() + 1, v.begin() + 5, f.p);
            uint16_t crc = Crc16(Bytes(v.begin(), v.begin() + 5));
            f.bCrcOk = crc == (v[5] << 8 | v[6]);
            i = 18;
            // A header without the trailer still counts and ends at byte 18; whatever follows
            // becomes text or another frame.
            f.bHexTrailer = m_pending[18] == 0x0D && m_pending[19] == 0x0A && m_pending[20] == 0x11;
            if (f.bHexTrailer)
                i = 21;
        } else if (at(1) == kZdle && (at(2) == 'A' || at(2) == 'C')) {
            f.kind = Frame::Kind::Header;
            f.format = static_cast<char>(at(2));
            i = 3;
            Bytes v;
            // A binary header has 7 unescaped bytes (type, four position bytes, two CRC bytes), or
            // 9 when CRC-32 is used.
            for (int k = 0; k < (f.format == 'C' ? 9 : 7); ++k) {
                uint8_t b;
                bool bEnd;
                if (!ReadEscaped(i, b, bEnd))
                    return false;
                v.push_back(b);
            }
            f.type = v[0];
            std::copy(v.begin() + 1, v.begin() + 5, f.p);
            Bytes fields(v.begin(), v.begin() + 5);
            if (f.format == 'C')
                f.bCrcOk = Bytes(v.begin() + 5, v.end()) == PositionBytes(Crc32(fields));
            else
                f.bCrcOk = Crc16(fields) == (v[5] << 8 | v[6]);
        } else {
            // A '*' that starts no recognised header becomes one byte of text, so parsing can move
            // past it.
            f.text.push_back(m_pending[0]);
            i = 1;
        }
        if (f.kind == Frame::Kind::Header) {
            // Every header resets the subpacket CRC width, so a hex or 'A' header selects CRC-16.
            m_bSubCrc32 = f.format == 'C';
            // Types 4 and 10 are ZFILE and ZDATA in the name table above.
            if (f.type == 4)
                m_nSubpackets = 1;
            else if (f.type == 10)
                m_nSubpackets = -1;
        }
    } else {
        // Text runs up to the next '*', so text and a following header split into separate frames
        // even within one write.
        while (i < m_pending.size() && m_pending[i] != kZpad)
            f.text.push_back(m_pending[i++]);
    }
    // Only the consumed bytes are removed, which is why every incomplete case above returns before
    // reaching this point.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    m_frames.push_back(std::move(f));
    return true;
}

}  // namespace zmtest
