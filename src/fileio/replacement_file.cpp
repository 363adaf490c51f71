#include "fileio/replacement_file.h"

#include "fileio/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& strPath)
{
    std::string::size_type nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    if (nSlash == 0)
        return "/";
    return strPath.substr(0, nSlash);
}

// The file a path names when it is a symbolic link (also a dangling one:
// the replacement then creates the file the link points to).
std::string FollowLinks(const std::string& strPath)
{
    std::string strCurrent = strPath;
    for (int nHops = 0; nHops < 40; ++nHops) {
        struct stat st {};
        if (::lstat(strCurrent.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return strCurrent;
        char szLink[PATH_MAX];
        ssize_t n = ::readlink(strCurrent.c_str(), szLink, sizeof szLink - 1);
        if (n <= 0)
            return strCurrent;
        std::string strLink(szLink, static_cast<size_t>(n));
        strCurrent = strLink.front() == '/' ? strLink : FolderOf(strCurrent) + "/" + strLink;
    }
    return strCurrent;
}

// Six characters that make a name nobody else picks at the same moment
// (O_EXCL settles the rare clash).
std::string RandomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 s_random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> pick(0, 35);
    std::string str;
    for (int i = 0; i < 6; ++i)
        str += kChars[pick(s_random)];
    return str;
}

}  // namespace

CReplacementFile::~CReplacementFile()
{
    Abandon();
}

bool CReplacementFile::Fail(int nError)
{
    m_nLastError = nError != 0 ? nError : EIO;
    return false;
}

bool CReplacementFile::Open(const std::string& strTarget)
{
    Abandon();
    m_nLastError = 0;
    m_bHasMode = false;
    if (strTarget.empty() || strTarget.back() == '/')
        return Fail(ENOENT);
    m_strTarget = FollowLinks(strTarget);

    struct stat st {};
    if (::stat(m_strTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(EISDIR);
        if (!S_ISREG(st.st_mode))
            return Fail(EINVAL);
        if (::access(m_strTarget.c_str(), W_OK) != 0)
            return Fail(errno);
        m_bHasMode = true;
        m_mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Fail(errno);
    }

    // A short name: the target's own name may already be as long as a name
    // can be. The leading dot keeps it out of ordinary folder listings.
    const std::string strFolder = FolderOf(m_strTarget);
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::string strTemp = strFolder + "/.velmora-" + RandomSuffix() + ".tmp";
        int fd = ::open(strTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_strTemp = strTemp;
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

bool CReplacementFile::Write(const void* pData, size_t nSize)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (!fileio::WriteAll(m_fd, pData, nSize))
        return Fail(errno);
    return true;
}

void CReplacementFile::SetMode(mode_t mode)
{
    m_bHasMode = true;
    m_mode = mode & 07777;
}

bool CReplacementFile::Commit()
{
    if (!IsOpen())
        return Fail(EBADF);
    auto failAndRemove = [this](int nError) {
        Abandon();
        return Fail(nError);
    };
    if (m_bHasMode && ::fchmod(m_fd, m_mode) != 0)
        return failAndRemove(errno);
    if (::fsync(m_fd) != 0)
        return failAndRemove(errno);
    // Someone else may have written the file through its path: flush what
    // the path names now, which is what the rename will move.
    int fdPath = ::open(m_strTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fdPath < 0)
        return failAndRemove(errno);
    int nSync = ::fsync(fdPath);
    int nSyncError = errno;
    ::close(fdPath);
    if (nSync != 0)
        return failAndRemove(nSyncError);
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failAndRemove(errno);
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        return failAndRemove(errno);
    m_strTemp.clear();

    // Make the rename itself durable; the contents are in place either way.
    int fdFolder = ::open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0) {
        ::fsync(fdFolder);
        ::close(fdFolder);
    }
    return true;
}

void CReplacementFile::Abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}
