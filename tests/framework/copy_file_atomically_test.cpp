// Replacing a file by a copy of another: all or nothing.
#include "framework/copy_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CopyFileAtomically : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Only the files the test made: no temporary copies left behind.
    QStringList Entries() const
    {
        return QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(CopyFileAtomically, ReplacesTheTargetWithTheWholeSourceAndKeepsItsMode)
{
    QByteArray big(300 * 1024, 'x');  // several buffers' worth
    big[123457] = 'y';
    Write("src.dat", big);
    Write("dst.dat", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("dst.dat")).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(framework::CopyFileAtomically(Path("src.dat"), Path("dst.dat"), &error))
            << error.toStdString();
    EXPECT_EQ(Read(Path("dst.dat")), big);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("dst.dat")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), (QStringList{"dst.dat", "src.dat"}));

    // A new target is created.
    ASSERT_TRUE(framework::CopyFileAtomically(Path("src.dat"), Path("new.dat")));
    EXPECT_EQ(Read(Path("new.dat")), big);
}

TEST_F(CopyFileAtomically, FailuresLeaveTheTargetAsItWas)
{
    Write("dst.dat", "precious");
    Write("src.dat", "new");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    struct Case {
        QString source;
        QString target;
    };
    for (const Case& c : {Case{Path("missing.dat"), Path("dst.dat")},  // no source
                          Case{Path("folder"), Path("dst.dat")},       // source is a folder
                          Case{Path("src.dat"), Path("folder")},       // target is a folder
                          Case{Path("src.dat"), Path("nodir/x.dat")},  // no such folder
                          Case{Path("dst.dat"), Path("dst.dat")},      // onto itself
                          Case{QString(), Path("dst.dat")}}) {
        QString error;
        EXPECT_FALSE(framework::CopyFileAtomically(c.source, c.target, &error))
                << c.source.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(Read(Path("dst.dat")), QByteArray("precious"));
    EXPECT_EQ(Entries(), (QStringList{"dst.dat", "folder", "src.dat"}));
}

// Runs what in a child process as an ordinary user (root, which writes
// read-only files, gives up its rights there first); its result.
bool RunAsOrdinaryUser(const std::function<bool()>& what)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(2);
        _exit(what() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not drop privileges";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(CopyFileAtomically, ReadOnlyTargetIsRefused)
{
    Write("src.dat", "new");
    Write("ro.dat", "keep");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("src.dat")).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ro.dat")).constData(), 0444), 0);
    if (::geteuid() == 0) {
        // The ordinary user owns the files, as a user owns what they edit.
        for (const char* name : {"src.dat", "ro.dat"})
            ASSERT_EQ(::chown(QFile::encodeName(Path(name)).constData(), 65534, 65534), 0);
    }
    EXPECT_FALSE(RunAsOrdinaryUser(
            [&] { return framework::CopyFileAtomically(Path("src.dat"), Path("ro.dat")); }));
    EXPECT_EQ(Read(Path("ro.dat")), QByteArray("keep"));
    EXPECT_EQ(Entries(), (QStringList{"ro.dat", "src.dat"}));
    // The same copy onto a writable file succeeds as that user: the refusal
    // above is the read-only mode's doing.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ro.dat")).constData(), 0644), 0);
    EXPECT_TRUE(RunAsOrdinaryUser(
            [&] { return framework::CopyFileAtomically(Path("src.dat"), Path("ro.dat")); }));
    EXPECT_EQ(Read(Path("ro.dat")), QByteArray("new"));
}

TEST_F(CopyFileAtomically, FollowsASymbolicLinkTarget)
{
    Write("src.dat", "new");
    Write("real.dat", "old");
    ASSERT_EQ(::symlink("real.dat", QFile::encodeName(Path("link.dat")).constData()), 0);
    ASSERT_TRUE(framework::CopyFileAtomically(Path("src.dat"), Path("link.dat")));
    EXPECT_TRUE(QFileInfo(Path("link.dat")).isSymLink());
    EXPECT_EQ(Read(Path("real.dat")), QByteArray("new"));
}

}  // namespace
