/*
 * Wraps read and write in loops that retry on EINTR and carry on after short transfers, and turns
 * common errno values into short phrases for messages.
 */
#include "fileio/file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace fileio {

bool WriteAll(int fd, const void* pData, size_t nSize)
{
    const auto* p = static_cast<const unsigned char*>(pData);
    while (nSize > 0) {
        ssize_t n = ::write(fd, p, nSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A regular file or pipe that takes nothing will never take the rest.
            errno = EIO;
            return false;
        }
        p += n;
        // p and nSize move together, so the next write carries only the rest.
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t ReadAll(int fd, void* pData, size_t nSize)
{
    auto* p = static_cast<unsigned char*>(pData);
    // Counts the bytes so far, so a partial result survives when the end of the file comes first.
    size_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = ::read(fd, p + nDone, nSize - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read are dropped from the result; only -1 and errno report the
            // failure.
            return -1;
        }
        // End of file returns the short count, e.g. 60 when 100 were asked for; the caller
        // compares it with nSize.
        if (n == 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(nDone);
}

std::string DescribeError(int nError)
{
    switch (nError) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
        return "the folder or file does not exist";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case EISDIR:
        return "it is a folder";
    case EFBIG:
        return "the file is too large";
    case EIO:
        return "the disk reported an input/output error";
    case ENAMETOOLONG:
        return "the name is too long";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case ETIMEDOUT:
        return "the device did not answer in time";
    default:
        // Any other code gets the C library's own wording.
        return std::strerror(nError);
    }
}

}  // namespace fileio
