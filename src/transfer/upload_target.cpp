#include "transfer/upload_target.h"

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
