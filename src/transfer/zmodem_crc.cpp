/*
 * Builds the CRC-16 and CRC-32 lookup tables at compile time and updates either checksum one byte
 * at a time. The buffer functions only chain that byte update from a start value the caller gives,
 * so a CRC over data in pieces equals the CRC over the whole when each piece starts from the
 * previous result.
 */
#include "transfer/zmodem_crc.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();
constexpr auto kCrc32Table = MakeCrc32Table();

}  // namespace

uint16_t ZmCrc16Update(uint16_t nCrc, uint8_t b)
{
    // The running CRC's high byte, combined with the input byte, selects the table entry, and the
    // low byte shifts up into the high byte's place.
    return static_cast<uint16_t>(kCrc16Table[((nCrc >> 8) ^ b) & 0xFF] ^ (nCrc << 8));
}

uint32_t ZmCrc32Update(uint32_t nCrc, uint8_t b)
{
    return kCrc32Table[(nCrc ^ b) & 0xFF] ^ (nCrc >> 8);
}

uint16_t ZmCrc16(const uint8_t* pData, size_t nCount, uint16_t nCrc)
{
    for (size_t i = 0; i < nCount; ++i)
        nCrc = ZmCrc16Update(nCrc, pData[i]);
    return nCrc;
}

uint32_t ZmCrc32(const uint8_t* pData, size_t nCount, uint32_t nCrc)
{
    for (size_t i = 0; i < nCount; ++i)
        nCrc = ZmCrc32Update(nCrc, pData[i]);
    return nCrc;
}
