#include "transfer/upload_target.h"

#include "fileio/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder full of non-empty db<k>.dat files must not keep us looking for ever.
constexpr int kMaxCandidates = 100000;
}  // namespace

std::string ChooseUploadTarget(const std::string& strFolder)
{
    std::string strBase = strFolder;
    if (!strBase.empty() && strBase.back() != '/')
        strBase += '/';

    for (int k = 0; k < kMaxCandidates; ++k) {
        std::string strPath =
                strBase + (k == 0 ? std::string("db.dat") : "db" + std::to_string(k) + ".dat");
        // Created when missing, never truncated: an existing file's contents stay.
        int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return {};
        struct stat st {};
        bool bEmpty = ::fstat(fd, &st) == 0 && st.st_size == 0;
        ::close(fd);
        if (bEmpty)
            return strPath;
    }
    return {};
}

void ReleaseUploadTarget(const std::string& strPath)
{
    struct stat st {};
    if (!strPath.empty() && ::lstat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size == 0)
        ::unlink(strPath.c_str());
}

std::string LocalWriteFailureText(const std::string& strPath, int nError)
{
    return "Could not write " + strPath + ": " + fileio::DescribeError(nError) + ".";
}
