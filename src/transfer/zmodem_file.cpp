/*
 * Wraps one local file for a ZMODEM transfer: a read-only descriptor when sending, or a
 * replacement file when receiving, which reaches the target only through CommitTarget. The
 * m_bReceiving flag, set by OpenForSend or OpenTarget, decides which side's calls work, and the
 * other side's calls fail. Each failure records an errno-style code that LastError reads back.
 */
#include "transfer/zmodem_file.h"

#include "fileio/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CZmodemFile::~CZmodemFile()
{
    Close();
}

bool CZmodemFile::OpenForSend(const std::string& strPath)
{
    Close();
    m_bReceiving = false;
    m_strPath = strPath;
    m_nSize = 0;
    int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_nLastError = errno;
        return false;
    }
    struct stat st {};
    // A failed fstat leaves st zeroed, so the size test is false and errno is kept. A file over
    // INT32_MAX bytes gets EFBIG instead, because the positions are 32-bit.
    if (::fstat(fd, &st) != 0 || st.st_size > INT32_MAX) {
        m_nLastError = st.st_size > INT32_MAX ? EFBIG : errno;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_nSize = static_cast<int32_t>(st.st_size);
    return true;
}

int CZmodemFile::ReadBlock(uint8_t* pBuffer, int nMax)
{
    // In receive mode, or with no file open, this returns -1 without touching the error code.
    if (m_fd < 0 || m_bReceiving)
        return -1;
    ssize_t n = fileio::ReadAll(m_fd, pBuffer, static_cast<size_t>(nMax));
    if (n < 0)
        m_nLastError = errno;
    return static_cast<int>(n);
}

bool CZmodemFile::Seek(uint32_t nPosition)
{
    if (m_fd < 0 || m_bReceiving)
        return false;
    if (::lseek(m_fd, static_cast<off_t>(nPosition), SEEK_SET) < 0) {
        m_nLastError = errno;
        return false;
    }
    return true;
}

int CZmodemFile::BuildFileInfo(uint8_t* pBuffer, int nCapacity) const
{
    char szSize[16];
    int nDigits = std::snprintf(szSize, sizeof szSize, "%ld", static_cast<long>(m_nSize));
    const int nName = static_cast<int>(std::strlen(kSendName));
    // The name, its NUL, the digits and a closing NUL make the length: for a size of 1234 that is
    // 11 + 1 + 4 + 1 = 17 bytes. When the buffer is smaller, nothing is written and 0 is returned.
    const int nLength = nName + 1 + nDigits + 1;
    if (nLength > nCapacity)
        return 0;
    std::memcpy(pBuffer, kSendName, static_cast<size_t>(nName));
    pBuffer[nName] = 0;
    std::memcpy(pBuffer + nName + 1, szSize, static_cast<size_t>(nDigits));
    pBuffer[nLength - 1] = 0;
    return nLength;
}

void CZmodemFile::ParseFileInfo(const uint8_t* pBuffer, int nCount)
{
    int i = 0;
    while (i < nCount && pBuffer[i] != 0)
        ++i;
    m_strReceivedName.assign(reinterpret_cast<const char*>(pBuffer), static_cast<size_t>(i));
    int64_t nSize = 0;
    // Parsing starts one past the name's terminator. With no terminator within nCount the loop
    // never runs and the size is 0; otherwise the first non-digit ends it, so "12 kB" gives 12.
    for (++i; i < nCount && pBuffer[i] >= '0' && pBuffer[i] <= '9'; ++i) {
        nSize = nSize * 10 + (pBuffer[i] - '0');
        if (nSize > INT32_MAX)
            nSize = INT32_MAX;  // only used for progress
    }
    m_nExpectedSize = static_cast<int32_t>(nSize);
}

bool CZmodemFile::OpenTarget()
{
    Close();
    m_bReceiving = true;
    // The target comes only from SetTargetPath. Reset clears it, so it must be set again before
    // each receive.
    m_strPath = m_strTargetPath;

    // The target is the file the caller chose and created: it must be there
    // and writable, as the data will end up in it.
    if (m_strPath.empty() || ::access(m_strPath.c_str(), W_OK) != 0) {
        m_nLastError = m_strPath.empty() ? ENOENT : errno;
        return false;
    }
    if (!m_received.Open(m_strPath)) {
        m_nLastError = m_received.LastError();
        return false;
    }
    return true;
}

bool CZmodemFile::WriteBlock(const uint8_t* pBuffer, int nCount)
{
    if (!m_bReceiving || !m_received.IsOpen()) {
        m_nLastError = EBADF;
        return false;
    }
    if (!m_received.Write(pBuffer, static_cast<size_t>(nCount))) {
        m_nLastError = m_received.LastError();
        return false;
    }
    return true;
}

bool CZmodemFile::CommitTarget()
{
    if (!m_bReceiving || !m_received.IsOpen()) {
        m_nLastError = EBADF;
        return false;
    }
    if (!m_received.Commit()) {
        m_nLastError = m_received.LastError();
        return false;
    }
    return true;
}

void CZmodemFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_received.Abandon();
}

void CZmodemFile::Reset()
{
    Close();
    m_bReceiving = false;
    m_strPath.clear();
    m_strTargetPath.clear();
    m_strReceivedName.clear();
    m_nSize = 0;
    m_nExpectedSize = 0;
}
