/*
 * Caller's half of the endpoint framing. It packs request headers, unpacks reply headers as
 * little-endian 32-bit fields, and moves whole buffers over a non-blocking socket. UsbSendAll and
 * UsbRecvAll try each transfer with MSG_DONTWAIT and, on EAGAIN, wait in UsbWaitReady.
 * UsbWaitReady polls in slices of at most 100 ms and checks the thread's cancel check before each
 * slice. Each wait starts its own time-out, so the limit bounds a stall, not the whole transfer.
 */
#include "usblib/usb_frame.h"

#include "usblib/usb_endpoint.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

// The 16-byte header holds the operation at offset 0, the code at 4, the input length at 8 and the
// output length at 12.
void EncodeRequestFrame(const UsbRequestFrame& frame, uint8_t out[kUsbRequestFrameHeaderSize])
{
    PutLe32(out, frame.nOperation);
    PutLe32(out + 4, frame.nCode);
    PutLe32(out + 8, frame.nInLength);
    PutLe32(out + 12, frame.nOutLength);
}

// Reads the status at offset 0, the count at 4 and the output length at 8 of the 12-byte header.
UsbReplyFrame DecodeReplyFrame(const uint8_t in[kUsbReplyFrameHeaderSize])
{
    return {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8)};
}

bool UsbWaitReady(int fd, short nEvents, int nTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // Short slices, so that Cancel is seen within a tenth of a second.
    constexpr int kSliceMs = 100;
    // A negative time-out means no limit: it is clamped here only so tEnd is defined, and tEnd is
    // read only when nTimeoutMs >= 0.
    const auto tEnd = Clock::now() + std::chrono::milliseconds(nTimeoutMs < 0 ? 0 : nTimeoutMs);
    for (;;) {
        if (UsbIsCancelled()) {
            errno = ECANCELED;
            return false;
        }
        int nSlice = kSliceMs;
        if (nTimeoutMs >= 0) {
            auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now())
                                 .count();
            if (nLeft <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            // Each slice is the smaller of 100 ms and the time left, so a 250 ms limit polls for
            // 100, 100, then 50 ms.
            nSlice = static_cast<int>(std::min<long long>(nLeft, kSliceMs));
        }
        pollfd pfd{fd, nEvents, 0};
        // A return of 0 means the slice ran out, so the loop checks cancel and the deadline again.
        // EINTR also loops.
        int r = ::poll(&pfd, 1, nSlice);
        if (r > 0)
            return true;  // ready, or broken: the next call tells which
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool UsbSendAll(int fd, const void* pData, size_t nSize, int nTimeoutMs)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    while (nSize > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error, which returns false, instead of
        // SIGPIPE.
        ssize_t n = ::send(fd, p, nSize, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // When the socket buffer is full, the call waits for POLLOUT. A time-out or a cancel
            // ends the send with errno already set.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && UsbWaitReady(fd, POLLOUT, nTimeoutMs))
                continue;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

bool UsbRecvAll(int fd, void* pData, size_t nSize, int nTimeoutMs)
{
    auto* p = static_cast<uint8_t*>(pData);
    while (nSize > 0) {
        ssize_t n = ::recv(fd, p, nSize, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && UsbWaitReady(fd, POLLIN, nTimeoutMs))
                continue;
            return false;
        }
        // recv returns 0 on an orderly close, so an empty read means the frame can never be
        // completed.
        if (n == 0)
            return false;  // closed before the whole frame arrived
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}
