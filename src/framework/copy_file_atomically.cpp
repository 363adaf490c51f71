/*
 * Resolves the target path and refuses a source or an existing target that is not a regular file,
 * an unwritable target and a copy onto itself. It then streams the source in 64 KiB reads into a
 * CReplacementFile opened on the resolved path and commits it. Every failure goes through Fail,
 * which fills *pError with the message and, when errno was set, its system text, and returns
 * false; an early return leaves the replacement file uncommitted.
 */
#include "framework/copy_file_atomically.h"

#include "fileio/file_io.h"
#include "fileio/replacement_file.h"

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

QString ResolveTarget(const QString& target)
{
    QFileInfo info(target);
    // An existing path, through any chain of links, becomes its canonical form, so the checks and
    // the replacement act on the real file.
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())  // dangling: create the file the link names
        return info.symLinkTarget();
    // A plain missing path is made absolute so it no longer depends on the current directory.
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
    // The target may not exist yet; only an existing one is checked for type and write access.
    const bool bTargetExists = ::stat(finalName.constData(), &targetStat) == 0;
    if (bTargetExists) {
        if (!S_ISREG(targetStat.st_mode))
            return Fail(pError, finalPath + QStringLiteral(" is not a regular file"), 0);
        if (::access(finalName.constData(), W_OK) != 0)
            return Fail(pError, finalPath, errno);
    }

    // Closes the source descriptor on every return below, the failures included.
    struct Input {
        int fd;
        ~Input()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return Fail(pError, source, errno);
    // fstat on the open descriptor rather than the name, so the checks describe the very file that
    // will be read.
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

    // An existing file keeps its permissions; a new one takes the source's.
    CReplacementFile out;
    if (!out.Open(finalName.toStdString()))
        return Fail(pError, finalPath, out.LastError());
    // Only permission bits are kept: the 0777 mask drops the file type and the setuid, setgid and
    // sticky bits.
    if (!bTargetExists)
        out.SetMode(sourceStat.st_mode & 0777);

    char buffer[64 * 1024];
    for (;;) {
        // A negative count is reported with errno; zero ends the loop as end of file.
        ssize_t n = fileio::ReadAll(in.fd, buffer, sizeof buffer);
        if (n < 0)
            return Fail(pError, source, errno);
        if (n == 0)
            break;
        if (!out.Write(buffer, static_cast<size_t>(n)))
            return Fail(pError, finalPath, out.LastError());
    }
    // Only a successful Commit makes the copy count as done.
    if (!out.Commit())
        return Fail(pError, finalPath, out.LastError());
    // A message left from an earlier call is cleared on success.
    if (pError)
        pError->clear();
    return true;
}

}  // namespace framework
