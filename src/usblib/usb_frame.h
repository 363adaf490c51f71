#pragma once
// Framing of the USB driver endpoint (docs/usb-endpoint.md): every control
// request and every pipe read or write is one request frame answered by one
// reply frame on a Unix stream socket. All fields are little-endian.
//
// Request frame: operation, code, input length, output length (4 x u32),
//                then the input bytes.
// Reply frame:   status, count, output length (3 x u32), then the output bytes.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kUsbOpIoControl = 1;
inline constexpr uint32_t kUsbOpRead = 2;
inline constexpr uint32_t kUsbOpWrite = 3;

inline constexpr uint32_t kUsbStatusOk = 0;
inline constexpr uint32_t kUsbStatusRefused = 1;      // request not accepted
inline constexpr uint32_t kUsbStatusDeviceError = 2;  // accepted, but the transfer failed

inline constexpr size_t kUsbRequestFrameHeaderSize = 16;
inline constexpr size_t kUsbReplyFrameHeaderSize = 12;
// Largest input or output a frame may carry; a peer announcing more is
// broken and its connection is dropped.
inline constexpr uint32_t kUsbFrameMaxData = 65536 + 16;

struct UsbRequestFrame {
    uint32_t nOperation = 0;
    uint32_t nCode = 0;
    uint32_t nInLength = 0;
    uint32_t nOutLength = 0;
};

struct UsbReplyFrame {
    uint32_t nStatus = 0;
    uint32_t nCount = 0;
    uint32_t nOutLength = 0;
};

inline void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t GetLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The caller's half of the framing; the endpoint's half (request decoder,
// reply encoder) is in usb_server.h, linked by the simulator only.
void EncodeRequestFrame(const UsbRequestFrame& frame, uint8_t out[kUsbRequestFrameHeaderSize]);
UsbReplyFrame DecodeReplyFrame(const uint8_t in[kUsbReplyFrameHeaderSize]);

// Whole-buffer socket I/O: retries short transfers and EINTR; false on an
// error, when the peer has closed, when nothing moved for nTimeoutMs (-1:
// no limit; errno ETIMEDOUT) or when the calling thread's cancel check says
// so (errno ECANCELED, see UsbCancelScope). Sending never raises SIGPIPE.
bool UsbSendAll(int fd, const void* pData, size_t nSize, int nTimeoutMs = -1);
bool UsbRecvAll(int fd, void* pData, size_t nSize, int nTimeoutMs = -1);

// Waits until fd is ready for nEvents (POLLIN, POLLOUT) in slices, looking
// at the cancel check between them. False with errno ETIMEDOUT or ECANCELED.
bool UsbWaitReady(int fd, short nEvents, int nTimeoutMs);
