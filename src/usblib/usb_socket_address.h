#pragma once
// The address of a Unix socket by path, for both ends of the endpoint.
// Paths longer than a socket address can hold are reached through the
// folder's descriptor (/proc/self/fd/N/name), so a deep VELMORA_USB_ROOT works.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Runs fn(address) with an address for strPath; for long paths the folder is
// opened and kept open for the duration of the call.
template <typename Fn>
int UsbWithSocketAddress(const std::string& strPath, Fn fn)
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
