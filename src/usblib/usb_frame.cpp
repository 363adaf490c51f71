#include "usblib/usb_frame.h"

#include "fileio/file_io.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>

void EncodeRequestFrame(const UsbRequestFrame& frame, uint8_t out[kUsbRequestFrameHeaderSize])
{
    PutLe32(out, frame.nOperation);
    PutLe32(out + 4, frame.nCode);
    PutLe32(out + 8, frame.nInLength);
    PutLe32(out + 12, frame.nOutLength);
}

UsbRequestFrame DecodeRequestFrame(const uint8_t in[kUsbRequestFrameHeaderSize])
{
    return {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8), GetLe32(in + 12)};
}

void EncodeReplyFrame(const UsbReplyFrame& frame, uint8_t out[kUsbReplyFrameHeaderSize])
{
    PutLe32(out, frame.nStatus);
    PutLe32(out + 4, frame.nCount);
    PutLe32(out + 8, frame.nOutLength);
}

UsbReplyFrame DecodeReplyFrame(const uint8_t in[kUsbReplyFrameHeaderSize])
{
    return {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8)};
}

bool UsbSendAll(int fd, const void* pData, size_t nSize)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    while (nSize > 0) {
        ssize_t n = ::send(fd, p, nSize, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

bool UsbRecvAll(int fd, void* pData, size_t nSize)
{
    // A peer that closes before the whole frame has arrived is a failure.
    return fileio::ReadAll(fd, pData, nSize) == static_cast<ssize_t>(nSize);
}
