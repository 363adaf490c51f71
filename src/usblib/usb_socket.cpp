#include "usblib/usb_socket.h"

#include "usblib/usb_endpoint.h"
#include "usblib/usb_socket_address.h"

#include <chrono>
#include <thread>

int UsbConnectSocket(const std::string& strPath, int nTimeoutMs)
{
    // Non-blocking: a server that has stopped accepting must not hold the
    // caller for ever. Every later call waits with a time-out of its own.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    int nResult;
    for (;;) {
        nResult = UsbWithSocketAddress(strPath, [fd](const sockaddr_un& addr) {
            return ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
        });
        if (nResult == 0 || (errno != EAGAIN && errno != EINTR))
            break;
        // The listener's queue is full: room may come soon.
        if (UsbIsCancelled() || std::chrono::steady_clock::now() >= tEnd) {
            errno = ETIMEDOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (nResult < 0) {
        int nSaved = errno;
        ::close(fd);
        errno = nSaved;
        return -1;
    }
    return fd;
}
