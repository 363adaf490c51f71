#pragma once
// Whole-buffer I/O on a descriptor. A signal that interrupts a call is not a
// failure; a short transfer is continued. On failure errno says why.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace fileio {

// Writes all nSize bytes. False (errno set) when the descriptor refuses them.
bool WriteAll(int fd, const void* pData, size_t nSize);

// Reads until nSize bytes have arrived or the end of the file; returns the
// count (less than nSize only at the end) or -1 (errno set).
ssize_t ReadAll(int fd, void* pData, size_t nSize);

// What a failed file operation means to the user, in a few words of our
// own ("the disk is full"), for messages such as
// "Could not write /x/db.dat: the disk is full."
std::string DescribeError(int nError);

}  // namespace fileio
