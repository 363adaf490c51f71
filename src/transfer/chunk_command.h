#pragma once
// The 6-byte command sent through the driver's write request before each
// bulk chunk: bytes 3-4 carry the coming chunk's length (little-endian) on
// the way to the receiver; before a chunk from the receiver it is all zero.

#include <cstdint>

inline constexpr uint32_t kUsbChunkSize = 8192;

struct ChunkCommand {
    uint8_t bytes[6] = {};
};

inline ChunkCommand MakeDownloadChunkCommand(uint16_t nLength)
{
    ChunkCommand command;
    command.bytes[3] = static_cast<uint8_t>(nLength);
    command.bytes[4] = static_cast<uint8_t>(nLength >> 8);
    return command;
}

inline ChunkCommand MakeUploadChunkCommand()
{
    return ChunkCommand{};
}
