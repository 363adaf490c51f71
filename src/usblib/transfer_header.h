#pragma once
// Layout of the 263-byte header that announces a transfer to the receiver
// (written by SaveHeader).
//
//   0   256  file name, NUL-terminated, zero-filled after the terminator
//   256 4    file size, big-endian
//   260 1    3
//   261 1    1
//   262 1    0

#include <cstddef>

inline constexpr size_t kTransferHeaderSize = 263;
inline constexpr size_t kTransferHeaderNameSize = 256;
inline constexpr size_t kTransferHeaderSizeOffset = 256;
