/*
 * Tests that CReplacementFile writes into a temporary file beside its target and that only Commit
 * puts that file in place of the target. They also check that the commit keeps the target's mode
 * and any symbolic link in front of it, and that Abandon or destruction without Commit leaves the
 * directory as it was. Failures are reported as errno values through LastError, and the fileio
 * WriteAll and ReadAll helpers are checked across a pipe. Each test works in its own fresh
 * directory, which Listing inspects for leftover temporary files.
 */
#include "fileio/file_io.h"
#include "fileio/replacement_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ReplacementFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name make the directory unique per run and per test, e.g.
        // pid 1234 running CommitPuts... gives velmora-fileio-1234-CommitPuts....
        m_dir = fs::temp_directory_path() /
                ("velmora-fileio-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first means leftovers from an earlier run with the same pid and name cannot
        // show up in Listing.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Owner rights are added back before removal so that remove_all can enter and empty the
        // directory even if a test narrowed its mode.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }
    void Put(const std::string& strName, const std::string& strText) const
    {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the next step reads the file.
        std::ofstream(Path(strName), std::ios::binary) << strText;
    }
    std::string Get(const std::string& strName) const
    {
        std::ifstream in(Path(strName), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Names of the entries directly in the directory; a set makes the comparisons independent of
    // order and exposes any temporary left behind.
    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
};

TEST_F(ReplacementFileTest, CommitPutsTheNewContentsInPlaceAndKeepsTheTargetsMode)
{
    Put("db.dat", "old contents");
    ::chmod(Path("db.dat").c_str(), 0640);
    CReplacementFile file;
    ASSERT_TRUE(file.Open(Path("db.dat")));
    EXPECT_EQ(fs::path(file.TempPath()).parent_path(), m_dir);
    ASSERT_TRUE(file.Write("new ", 4));
    ASSERT_TRUE(file.Write("contents", 8));
    // Until the commit the target is the old file.
    EXPECT_EQ(Get("db.dat"), "old contents");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Get("db.dat"), "new contents");
    EXPECT_EQ(fs::status(Path("db.dat")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only the target remains, so the temporary was moved into place rather than copied.
    EXPECT_EQ(Listing(), std::set<std::string>{"db.dat"});
}

TEST_F(ReplacementFileTest, AbandonedOrDroppedReplacementLeavesTheTargetAsItWas)
{
    Put("db.dat", "old");
    {
        CReplacementFile file;
        ASSERT_TRUE(file.Open(Path("db.dat")));
        ASSERT_TRUE(file.Write("partial", 7));
        file.Abandon();
        // Once abandoned, the replacement refuses to commit.
        EXPECT_FALSE(file.Commit());
    }
    {
        // This replacement is neither committed nor abandoned; its destructor alone must discard
        // the temporary, and new.dat must never appear.
        CReplacementFile file;
        ASSERT_TRUE(file.Open(Path("new.dat")));
        ASSERT_TRUE(file.Write("partial", 7));
    }
    EXPECT_EQ(Get("db.dat"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"db.dat"});
}

// What the document's save and the sample writer do: SQLite writes the
// temporary file through its path, the replacement commits it.
TEST_F(ReplacementFileTest, CommitsAFileSomeoneElseWroteThroughItsPath)
{
    Put("db.dat", "not a database");
    CReplacementFile file;
    ASSERT_TRUE(file.Open(Path("db.dat")));
    sqlite3* pDb = nullptr;
    // SQLite opens the temporary by name and writes it itself, so the replacement commits a file
    // it did not write.
    ASSERT_EQ(sqlite3_open(file.TempPath().c_str(), &pDb), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pDb, "CREATE TABLE t(x); INSERT INTO t VALUES(42);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(pDb);
    ASSERT_TRUE(file.Commit());

    // Reopening the committed target read-only proves it is a complete database.
    ASSERT_EQ(sqlite3_open_v2(Path("db.dat").c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    int nValue = 0;
    // The callback stores the first column of the row in nValue through the void pointer.
    sqlite3_exec(
            pDb, "SELECT x FROM t",
            [](void* p, int, char** argv, char**) {
                *static_cast<int*>(p) = std::atoi(argv[0]);
                return 0;
            },
            &nValue, nullptr);
    sqlite3_close(pDb);
    EXPECT_EQ(nValue, 42);
}

TEST_F(ReplacementFileTest, TargetsThatCannotBeReplaced)
{
    // A name as long as a name can be still gets a temporary file beside it.
    const std::string strLong(255, 'n');
    Put("readonly.dat", "keep");
    ::chmod(Path("readonly.dat").c_str(), 0444);
    fs::create_directories(m_dir / "folder");
    struct Case {
        std::string strTarget;
        bool bOpens;
        int nError;
    };
    const Case cases[] = {
            {Path(strLong), true, 0},
            {Path("folder"), false, EISDIR},
            {Path("missing/db.dat"), false, ENOENT},
            {::geteuid() == 0 ? Path(strLong) : Path("readonly.dat"), ::geteuid() == 0, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTarget);
        CReplacementFile file;
        EXPECT_EQ(file.Open(c.strTarget), c.bOpens);
        if (c.bOpens) {
            ASSERT_TRUE(file.Write("x", 1));
            EXPECT_TRUE(file.Commit());
        } else {
            // After a failed Open, LastError holds the errno that caused it.
            EXPECT_EQ(file.LastError(), c.nError);
        }
    }
    EXPECT_EQ(Get(strLong), "x");
    EXPECT_EQ(Get("readonly.dat"), "keep");
    // The long name holds the committed "x", the read-only file is untouched, and no temporaries
    // remain.
    EXPECT_EQ(Listing(), (std::set<std::string>{strLong, "folder", "readonly.dat"}));
}

TEST_F(ReplacementFileTest, ALinkAsTheTargetStaysALinkToTheNewFile)
{
    fs::create_directories(m_dir / "real");
    Put("real/db.dat", "old");
    fs::create_symlink("real/db.dat", m_dir / "link.dat");
    // A dangling link must still open; the commit creates real/new.dat behind it.
    fs::create_symlink("real/new.dat", m_dir / "dangling.dat");
    for (const char* pszLink : {"link.dat", "dangling.dat"}) {
        CReplacementFile file;
        ASSERT_TRUE(file.Open(Path(pszLink)));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(fs::is_symlink(m_dir / pszLink));
        EXPECT_EQ(Get(pszLink), "new");
    }
}

// A write the disk refuses part way (here: the process's file size limit)
// is reported with its reason and leaves the target untouched.
TEST_F(ReplacementFileTest, RefusedWriteIsReportedAndTheTargetStays)
{
    Put("db.dat", "old");
    // Forking keeps the file size limit and the ignored signal inside the child, away from the
    // test runner.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Without ignoring SIGXFSZ, exceeding the limit would kill the child instead of failing
        // the write with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            4096, 4096
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 10 means Open failed, 11 means the 10000-byte write passed the 4096-byte
        // limit, 12 means a wrong errno, and 0 means all passed.
        int nCode = 0;
        {
            // The inner scope destroys the replacement before _exit, so its temporary is removed
            // and Listing sees only db.dat.
            CReplacementFile file;
            std::string strBlock(10000, 'x');
            if (!file.Open(Path("db.dat")))
                nCode = 10;
            else if (file.Write(strBlock.data(), strBlock.size()))
                nCode = 11;
            else if (file.LastError() != EFBIG)
                nCode = 12;
        }
        ::_exit(nCode);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(Get("db.dat"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"db.dat"});
    EXPECT_EQ(fileio::DescribeError(ENOSPC), "the disk is full");
    EXPECT_EQ(fileio::DescribeError(EFBIG), "the file is too large");
}

TEST(FileIo, WholeBuffersCrossAPipeInPieces)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The bytes vary from one position to the next, so a dropped or repeated piece changes the
    // comparison.
    std::string strData(200000, '\0');
    for (size_t i = 0; i < strData.size(); ++i)
        strData[i] = static_cast<char>(i * 7);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // 200000 bytes is more than a pipe holds, so the child's write only finishes as the parent
    // reads.
    if (pid == 0) {
        ::close(fds[0]);
        // More than a pipe holds: the writer must continue short writes.
        ::_exit(fileio::WriteAll(fds[1], strData.data(), strData.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // The buffer is 10 bytes larger than the data, and the parent has already closed its write
    // end, so ReadAll must stop at end of file and return the count actually read.
    std::string strRead(strData.size() + 10, '\0');
    EXPECT_EQ(fileio::ReadAll(fds[0], strRead.data(), strRead.size()),
              static_cast<ssize_t>(strData.size()));
    strRead.resize(strData.size());
    EXPECT_EQ(strRead, strData);
    ::close(fds[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    // Exit status 0 means WriteAll reported success in the child.
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

}  // namespace
