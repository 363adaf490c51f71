#include "usblib/usb_socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs fn(address) with an address for strPath; for long paths the folder is
// opened and kept open for the duration of the call.
template <typename Fn>
int WithAddress(const std::string& strPath, Fn fn)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (strPath.size() < sizeof(addr.sun_path)) {
        std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
        return fn(addr);
    }
    std::string::size_type nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos || nSlash == 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::string strDir = strPath.substr(0, nSlash);
    std::string strName = strPath.substr(nSlash + 1);
    int dirFd = ::open(strDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    int nLen = std::snprintf(addr.sun_path, sizeof(addr.sun_path), "/proc/self/fd/%d/%s", dirFd,
                             strName.c_str());
    int nResult = -1;
    if (nLen > 0 && static_cast<size_t>(nLen) < sizeof(addr.sun_path))
        nResult = fn(addr);
    else
        errno = ENAMETOOLONG;
    int nSaved = errno;
    ::close(dirFd);
    errno = nSaved;
    return nResult;
}

}  // namespace

int UsbConnectSocket(const std::string& strPath)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int nResult = WithAddress(strPath, [fd](const sockaddr_un& addr) {
        int r;
        do {
            r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
        } while (r < 0 && errno == EINTR);
        return r;
    });
    if (nResult < 0) {
        int nSaved = errno;
        ::close(fd);
        errno = nSaved;
        return -1;
    }
    return fd;
}

int UsbListenSocket(const std::string& strPath, int nBacklog)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int nResult = WithAddress(strPath, [fd](const sockaddr_un& addr) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    });
    if (nResult < 0 || ::listen(fd, nBacklog) < 0) {
        int nSaved = errno;
        ::close(fd);
        errno = nSaved;
        return -1;
    }
    return fd;
}

bool UsbCreateDeadSocket(const std::string& strPath)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int nResult = WithAddress(strPath, [fd](const sockaddr_un& addr) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    });
    ::close(fd);
    return nResult == 0;
}
