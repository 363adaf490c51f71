#pragma once
// The records and codes the receiver's USB driver understands: the request
// record of both I/O control requests, the control codes and the request
// codes. They are what crosses to the receiver and must not change.

#include <cstdint>

// Input record of the read and write requests. On the receiver's side it is
// 16 bytes, four little-endian 32-bit fields; `buffer` is an address in the
// caller's process and travels as 0, followed by the data it points to
// (see usb_endpoint.h).
struct UsbRequest {
    uint32_t reserved = 0;
    uint32_t length = 0;     // bytes at buffer
    void* buffer = nullptr;  // data to send, or space to fill
    uint32_t request = 0;    // request code for the receiver
};
inline constexpr uint32_t kUsbRequestRecordSize = 16;

// I/O control codes (device type 0x8000, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline constexpr uint32_t kIoctlUsbRead = 0x8000200C;    // function 0x803
inline constexpr uint32_t kIoctlUsbWrite = 0x80002010;   // function 0x804
inline constexpr uint32_t kIoctlResetPipe = 0x00220008;  // issued on a pipe handle

// Request codes.
inline constexpr uint32_t kRequestFirmVer = 0x472;      // read, 1 byte
inline constexpr uint32_t kRequestDbSize = 6;           // read, 4 bytes big-endian
inline constexpr uint32_t kRequestDownloadHeader = 0;   // write, TransferHeader
inline constexpr uint32_t kRequestUploadHeader = 3;     // write, TransferHeader
inline constexpr uint32_t kRequestChunkToTarget = 1;    // write, ChunkCommand before a PIPE03 write
inline constexpr uint32_t kRequestChunkFromTarget = 2;  // write, ChunkCommand before a PIPE02 read
