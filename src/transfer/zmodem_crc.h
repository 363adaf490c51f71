#pragma once
// The two checksums of ZMODEM, byte-wise from 256-entry tables.
//   CRC-16/XMODEM: polynomial 0x1021, start 0, not reflected, no final XOR.
//   CRC-32 (ISO-HDLC): reflected 0xEDB88320, start 0xFFFFFFFF; the value on
//   the wire is the complement of the running CRC.

#include <cstddef>
#include <cstdint>

uint16_t ZmCrc16Update(uint16_t nCrc, uint8_t b);
uint32_t ZmCrc32Update(uint32_t nCrc, uint8_t b);

uint16_t ZmCrc16(const uint8_t* pData, size_t nCount, uint16_t nCrc = 0);
// The running CRC-32 (not complemented) after pData, from nCrc.
uint32_t ZmCrc32(const uint8_t* pData, size_t nCount, uint32_t nCrc = 0xFFFFFFFFu);
