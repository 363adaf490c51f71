#include "framework/copy_file_atomically.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framework {
namespace {

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool Fail(QString* pError, const QString& what, int err)
{
    if (pError)
        *pError = err ? QStringLiteral("%1: %2").arg(what, ErrnoText(err)) : what;
    return false;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

QString ResolveTarget(const QString& target)
{
    QFileInfo info(target);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())  // dangling: create the file the link names
        return info.symLinkTarget();
    return info.absoluteFilePath();
}

}  // namespace

bool CopyFileAtomically(const QString& source, const QString& target, QString* pError)
{
    if (source.isEmpty() || target.isEmpty())
        return Fail(pError, QStringLiteral("No file name"), 0);

    const QString finalPath = ResolveTarget(target);
    const QByteArray finalName = QFile::encodeName(finalPath);

    struct stat targetStat {};
    const bool bTargetExists = ::stat(finalName.constData(), &targetStat) == 0;
    if (bTargetExists) {
        if (!S_ISREG(targetStat.st_mode))
            return Fail(pError, finalPath + QStringLiteral(" is not a regular file"), 0);
        if (::access(finalName.constData(), W_OK) != 0)
            return Fail(pError, finalPath, errno);
    }

    Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return Fail(pError, source, errno);
    struct stat sourceStat {};
    if (::fstat(in.fd, &sourceStat) != 0)
        return Fail(pError, source, errno);
    if (!S_ISREG(sourceStat.st_mode))
        return Fail(pError, source + QStringLiteral(" is not a regular file"), 0);
    // Renaming a copy over the source itself would swap the file under
    // anyone who has it open (the database connection).
    if (bTargetExists && targetStat.st_dev == sourceStat.st_dev &&
        targetStat.st_ino == sourceStat.st_ino)
        return Fail(pError, QStringLiteral("%1 and %2 are the same file").arg(source, finalPath),
                    0);

    const QFileInfo finalInfo(finalPath);
    QByteArray tempName = QFile::encodeName(finalInfo.absolutePath() + QStringLiteral("/.") +
                                            finalInfo.fileName() + QStringLiteral(".XXXXXX"));
    Fd out;
    out.fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (out.fd < 0)
        return Fail(pError, finalInfo.absolutePath(), errno);

    auto failAndRemove = [&](const QString& what, int err) {
        ::unlink(tempName.constData());
        return Fail(pError, what, err);
    };

    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failAndRemove(source, errno);
        }
        if (n == 0)
            break;
        if (!WriteAll(out.fd, buffer, static_cast<size_t>(n)))
            return failAndRemove(finalPath, errno);
    }

    // An existing file keeps its permissions; a new one takes the source's.
    mode_t mode = (bTargetExists ? targetStat.st_mode : sourceStat.st_mode) & 0777;
    if (::fchmod(out.fd, mode) != 0)
        return failAndRemove(finalPath, errno);
    if (::fsync(out.fd) != 0)
        return failAndRemove(finalPath, errno);
    if (::close(out.Release()) != 0)
        return failAndRemove(finalPath, errno);

    if (::rename(tempName.constData(), finalName.constData()) != 0)
        return failAndRemove(finalPath, errno);

    // Make the rename itself durable; a failure here no longer matters for
    // the target's contents.
    Fd dir;
    dir.fd = ::open(QFile::encodeName(finalInfo.absolutePath()).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    if (pError)
        pError->clear();
    return true;
}

}  // namespace framework
