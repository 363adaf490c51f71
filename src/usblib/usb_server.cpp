/*
 * Endpoint's half of the framing, the mirror of usb_frame.cpp: it decodes request headers and
 * encodes reply headers. It also binds Unix sockets at a path through UsbWithSocketAddress, so
 * long paths work too.
 */
#include "usblib/usb_server.h"

#include "usblib/usb_socket_address.h"

UsbRequestFrame DecodeRequestFrame(const uint8_t in[kUsbRequestFrameHeaderSize])
{
    // Same offsets as EncodeRequestFrame: operation, code, input length, output length at 0, 4, 8,
    // 12.
    return {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8), GetLe32(in + 12)};
}

void EncodeReplyFrame(const UsbReplyFrame& frame, uint8_t out[kUsbReplyFrameHeaderSize])
{
    PutLe32(out, frame.nStatus);
    PutLe32(out + 4, frame.nCount);
    PutLe32(out + 8, frame.nOutLength);
}

int UsbListenSocket(const std::string& strPath, int nBacklog)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int nResult = UsbWithSocketAddress(strPath, [fd](const sockaddr_un& addr) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    });
    // errno is saved across close, so the caller sees why bind or listen failed.
    if (nResult < 0 || ::listen(fd, nBacklog) < 0) {
        int nSaved = errno;
        ::close(fd);
        errno = nSaved;
        return -1;
    }
    return fd;
}

// The socket is bound but never listened on. After close its file stays at the path, so a connect
// there is refused.
bool UsbCreateDeadSocket(const std::string& strPath)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int nResult = UsbWithSocketAddress(strPath, [fd](const sockaddr_un& addr) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    });
    ::close(fd);
    return nResult == 0;
}
