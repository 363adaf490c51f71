#pragma once
// ZMODEM on the wire, written independently of the engine so tests can check
// it: bit-by-bit CRCs, frame builders for a fake peer, and a parser that
// turns what the engine wrote back into frames.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zmtest {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes RandomBytes(size_t nCount, uint32_t nSeed);
// A whole file (empty when it cannot be read), and a file made of content.
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& content);

// CRC-16/XMODEM and the wire value of CRC-32 (already complemented).
uint16_t Crc16(const Bytes& data);
uint32_t Crc32(const Bytes& data);

// P0..P3 of a position, least significant first.
Bytes PositionBytes(uint32_t nPosition);

// Headers as a peer sends them. HexHeader ends in CR LF XON.
Bytes HexHeader(uint8_t nType, const Bytes& p, bool bUpperCase = false);
Bytes HexHeader(uint8_t nType, uint32_t nPosition = 0);
Bytes BinHeader(uint8_t nType, uint32_t nPosition = 0);
Bytes Bin32Header(uint8_t nType, uint32_t nPosition = 0);
// Escapes every byte the engine escapes (0x00-0x1F, 0x80-0x9F).
Bytes Escaped(const Bytes& data);
// What a side that gives up sends: ten CAN, ten backspaces and a NUL.
Bytes AbortSequence();
// Data subpacket: escaped data, ZDLE, terminator, escaped CRC.
Bytes Subpacket(const Bytes& data, uint8_t nEnd, bool bCrc32);
// The same, carrying the CRC of other data (a subpacket damaged on the way).
Bytes SubpacketWithCrcOf(const Bytes& data, const Bytes& crcData, uint8_t nEnd, bool bCrc32);

struct Frame {
    enum class Kind { Text, Header, Subpacket };
    Kind kind = Kind::Text;
    uint64_t nAtMs = 0;  // virtual time of the write it ended in
    Bytes text;          // Text: raw bytes outside frames
    // Header
    char format = 0;  // 'A', 'B' or 'C'
    uint8_t type = 0;
    uint8_t p[4] = {};
    bool bCrcOk = false;
    bool bHexTrailer = false;  // hex header followed by CR LF XON
    // Subpacket
    Bytes data;
    uint8_t end = 0;
    bool bCrc32 = false;
    bool bXonAfter = false;  // ZCRCW subpacket followed by XON

    uint32_t Position() const
    {
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    bool IsHeader(uint8_t t) const { return kind == Kind::Header && type == t; }
};

// One line per frame, for comparing whole exchanges:
//   "T:rz\r" text, "ZDATA/C@1024" header (format, position), "sub:1024/i"
//   subpacket (length, end), with " BAD" for a CRC that does not match.
std::vector<std::string> Describe(const std::vector<Frame>& frames);
// How many of those lines start with the prefix ("ZRPOS", "ZRPOS/B@0").
int CountFrames(const std::vector<std::string>& lines, const std::string& strPrefix);

// Parses what a ZMODEM sender or receiver writes: raw text, headers of all
// three formats and the data subpackets that follow ZFILE and ZDATA.
class WireParser {
public:
    void Push(const uint8_t* pData, size_t nCount, uint64_t nAtMs = 0);
    // The peer asked for a reposition: what follows is a header, not more
    // data of the interrupted stream.
    void ExpectHeader() { m_nSubpackets = 0; }
    const std::vector<Frame>& Frames() const { return m_frames; }
    // All text outside frames, in order.
    std::string Text() const;

private:
    bool ParseOne(uint64_t nAtMs);
    bool ParseSubpacket(size_t& i, Frame& f);
    bool ReadEscaped(size_t& i, uint8_t& b, bool& bEnd) const;

    Bytes m_pending;
    std::vector<Frame> m_frames;
    int m_nSubpackets = 0;  // 1: one subpacket follows (ZFILE); -1: until a non-ZCRCG end
    bool m_bSubCrc32 = false;
};

}  // namespace zmtest
