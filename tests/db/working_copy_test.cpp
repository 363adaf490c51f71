// The working copy: made through SQLite from the file, owned by one window,
// never written through a link, cleaned of what a killed session left; and
// Save, which writes what the connection sees whatever the journal mode.
#include "db/working_copy.h"
#include "db_fixture.h"
#include "faulty_vfs.h"

#include "db/undo_log.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// First cell of a query on a file, through a connection of its own.
std::string FileText(const std::string& strPath, const std::string& strSql)
{
    sqlite3* pDb = nullptr;
    std::string str = "<none>";
    if (sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text(pStmt, 0))
            str = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
        else
            str = std::string("<error ") + sqlite3_errmsg(pDb) + ">";
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return str;
}

std::string ChannelCount(const std::string& strPath)
{
    return FileText(strPath, "SELECT count(*) FROM ChannelInfo");
}

void WriteBytes(const std::string& strPath, const std::string& strBytes)
{
    // The file is created if needed and its old contents are replaced.
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strBytes;
}

std::string ReadBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WorkingCopyTest : public DbTest {
protected:
    // A sample database file of 300 channels.
    std::string MakeFile(const std::string& strName, uint64_t nSeed = 1)
    {
        // nSeed is passed on as the sample's seed; the rename check uses a second seed to get
        // another database.
        SampleDbOptions options;
        options.channels = 300;
        options.seed = nSeed;
        const std::string strPath = PathOf(strName);
        std::string strError;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(WriteSampleDb(strPath, options, &strError)) << strError;
        return strPath;
    }

    // Makes strFile's working copy the current one.
    void Open(const std::string& strFile)
    {
        // Make copies the file into its working copy; InstallWorkingCopy then makes that copy
        // current, after which g_db must be open.
        CWorkingCopy copy;
        DbFileError error;
        ASSERT_TRUE(copy.Make(strFile, &error)) << error.strPath << ": " << error.strReason;
        InstallWorkingCopy(std::move(copy));
        ASSERT_NE(g_db, nullptr);
    }

    // Another process writes into strWork without committing and dies, as a
    // session killed mid-commit does: the file holds half a change and a hot
    // journal that undoes it.
    static void DieMidCommit(const std::string& strWork)
    {
        // The child opens its own connection; cache_size=1 leaves SQLite so little cache that the
        // DELETE spills changed pages into the database file after saving the originals in the
        // rollback journal. SIGKILL stops it before commit or rollback, so the journal stays hot;
        // _exit runs only if the kill fails.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            sqlite3* pDb = nullptr;
            sqlite3_open(strWork.c_str(), &pDb);
            sqlite3_exec(pDb, "PRAGMA cache_size=1; BEGIN; DELETE FROM ChannelInfo;", nullptr,
                         nullptr, nullptr);
            ::kill(::getpid(), SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The parent requires death by signal and an existing journal, otherwise the later checks
        // would not be testing a hot journal.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(strWork + "-journal"));
    }
};

TEST_F(WorkingCopyTest, SaveWritesWhatTheConnectionSeesAndKeepsTheJournalMode)
{
    // Rollback-journal and WAL files at several page sizes: the saved file must keep both settings
    // and the edits.
    const struct {
        const char* pszMode;
        int nPageSize;
    } kFiles[] = {{"delete", 4096}, {"wal", 4096}, {"delete", 1024}, {"wal", 8192}};
    for (const auto& file : kFiles) {
        const std::string strMode = file.pszMode;
        const std::string strName = strMode + "-" + std::to_string(file.nPageSize);
        SCOPED_TRACE(strName);
        const std::string strFile = MakeFile("a-" + strName + ".dat");
        {
            sqlite3* pDb = nullptr;
            ASSERT_EQ(sqlite3_open(strFile.c_str(), &pDb), SQLITE_OK);
            // VACUUM applies the new page size to the existing file, and it runs before
            // journal_mode=wal because a database in WAL mode cannot change its page size.
            sqlite3_exec(pDb,
                         ("PRAGMA page_size=" + std::to_string(file.nPageSize) +
                          "; VACUUM; PRAGMA journal_mode=" + strMode)
                                 .c_str(),
                         nullptr, nullptr, nullptr);
            sqlite3_close(pDb);
        }
        Open(strFile);
        Sql("UPDATE ChannelInfo SET name='EDITED' WHERE ch_id=1");
        // Of the 300 channels, the count check below expects 250 rows with ch_id under 20000 to
        // remain.
        Sql("DELETE FROM ChannelInfo WHERE ch_id > 250 AND ch_id < 20000");
        // A nonzero -wal file shows the edits live only in the log, so a byte copy of the working
        // copy's main file would lose them.
        if (strMode == "wal") {
            // The edits are in the log, not yet in the working copy's file.
            ASSERT_GT(fs::file_size(CurrentWorkPath() + "-wal"), 0u);
        }

        const std::string strTarget = PathOf("saved-" + strName + ".dat");
        DbFileError error;
        // The target is read back through its own connections only after the working copy is
        // closed.
        ASSERT_TRUE(SaveWorkingDb(strTarget, &error)) << error.strReason;
        CloseWorkingDb();
        EXPECT_EQ(FileText(strTarget, "SELECT name FROM ChannelInfo WHERE ch_id=1"), "EDITED");
        EXPECT_EQ(FileText(strTarget, "SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"),
                  "250");
        EXPECT_EQ(FileText(strTarget, "PRAGMA journal_mode"), strMode);
        EXPECT_EQ(FileText(strTarget, "PRAGMA page_size"), std::to_string(file.nPageSize));
        EXPECT_EQ(FileText(strTarget, "PRAGMA quick_check"), "ok");
    }
}

TEST_F(WorkingCopyTest, AHalfDoneChangeIsNeitherSavedNorCarriedIntoTheNextOpen)
{
    const std::string strFile = MakeFile("a.dat");
    // strAll is the source's channel count, which every save below must keep.
    const std::string strAll = ChannelCount(strFile);
    Open(strFile);
    const std::string strWork = CurrentWorkPath();

    // A dead writer's hot journal: what the connection sees is the data
    // before the change, and so is what Save writes.
    DieMidCommit(strWork);
    // Save goes through g_db, and SQLite rolls a hot journal back on the next read, so the target
    // gets the full channel count.
    const std::string strTarget = PathOf("saved.dat");
    DbFileError error;
    ASSERT_TRUE(SaveWorkingDb(strTarget, &error)) << error.strReason;
    EXPECT_EQ(ChannelCount(strTarget), strAll);

    // A transaction still open is no state to save.
    Sql("BEGIN; DELETE FROM ChannelInfo;");
    // Save fails with Inconsistent while g_db has an open transaction, and the target written
    // above keeps its contents.
    EXPECT_FALSE(SaveWorkingDb(strTarget, &error));
    EXPECT_EQ(error.problem, DbFileProblem::Inconsistent);
    EXPECT_EQ(ChannelCount(strTarget), strAll);
    // The rollback ends the transaction so the next kill and close start from a connection with
    // nothing pending.
    Sql("ROLLBACK");

    // A killed session's journal is not rolled into the next copy, even when
    // another database has been put at the file's name meanwhile.
    DieMidCommit(strWork);
    // Closing the working copy leaves the dead writer's journal in place, as the next assert
    // checks.
    CloseWorkingDb();
    ASSERT_TRUE(fs::exists(strWork + "-journal"));
    const std::string strOther = MakeFile("other.dat", 7);
    // A different database now sits at the source's name; its working copy goes to the same
    // strWork, so replaying the old journal would write the old pages into the new copy.
    fs::rename(strOther, strFile);
    const std::string strOtherName =
            FileText(strFile, "SELECT name FROM ChannelInfo WHERE ch_id=5");
    Open(strFile);
    // Make removes the stale journal; the name, the count and quick_check show the copy matches
    // the new file with nothing rolled into it.
    EXPECT_FALSE(fs::exists(strWork + "-journal"));
    EXPECT_EQ(TextOf("SELECT name FROM ChannelInfo WHERE ch_id=5"), strOtherName);
    EXPECT_EQ(std::to_string(Scalar("SELECT count(*) FROM ChannelInfo")), ChannelCount(strFile));
    EXPECT_EQ(TextOf("PRAGMA quick_check"), "ok");
}

TEST_F(WorkingCopyTest, OneWindowOwnsAWorkingCopyUntilItCloses)
{
    const std::string strFile = MakeFile("a.dat");
    Open(strFile);

    CWorkingCopy second;
    DbFileError error;
    // A second Make on a file already open fails with InUse and names the path, without disturbing
    // the open copy.
    EXPECT_FALSE(second.Make(strFile, &error));
    EXPECT_EQ(error.problem, DbFileProblem::InUse);
    EXPECT_EQ(error.strPath, strFile);
    EXPECT_NE(g_db, nullptr);
    EXPECT_EQ(TextOf("PRAGMA quick_check"), "ok");
    CloseWorkingDb();
    // After the close the same object can Make, and Close releases it again for the child below.
    EXPECT_TRUE(second.Make(strFile, &error));
    second.Close();

    // An owner that died without closing: the kernel dropped its lock.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child makes its copy, reports through the pipe and then pauses, holding the copy until
    // killed; it never returns into the test.
    if (pid == 0) {
        CWorkingCopy copy;
        const char c = copy.Make(strFile, nullptr) ? 'y' : 'n';
        (void)!write(pipeFds[1], &c, 1);
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // While the child lives, Make is refused.
    EXPECT_FALSE(second.Make(strFile, &error));
    EXPECT_EQ(error.problem, DbFileProblem::InUse);
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // After SIGKILL and waitpid the owner is gone without closing, and Make succeeds.
    EXPECT_TRUE(second.Make(strFile, &error));
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(WorkingCopyTest, AWorkingCopyThatIsALinkOrSomebodyElsesIsLeftAlone)
{
    const std::string strFile = MakeFile("a.dat");
    // WorkPathOf gives the path Make would use, so each case plants something there first.
    const std::string strWork = CWorkingCopy::WorkPathOf(strFile);
    const std::string strVictim = PathOf("victim.txt");
    struct Case {
        const char* pszWhat;
        std::function<void()> plant;
    };
    const Case cases[] = {
            {"symbolic link", [&] { fs::create_symlink(strVictim, strWork); }},
            {"dangling link", [&] { fs::create_symlink(PathOf("nowhere.txt"), strWork); }},
            {"hard link", [&] { fs::create_hard_link(strVictim, strWork); }},
            {"folder", [&] { fs::create_directory(strWork); }},
            // Only root can give a file away; elsewhere this case plants
            // a plain file of ours, which must then be taken.
            {"another user's file",
             [&] {
                 WriteBytes(strWork, "theirs");
                 (void)!::chown(strWork.c_str(), 65534, 65534);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteBytes(strVictim, "precious");
        c.plant();
        // When the plant leaves a regular file with one link owned by the current user (chown
        // fails unless run as root), it is an ordinary leftover Make may take, so the case is
        // skipped.
        struct stat planted {};
        if (::lstat(strWork.c_str(), &planted) == 0 && S_ISREG(planted.st_mode) &&
            planted.st_nlink == 1 && planted.st_uid == ::geteuid()) {
            fs::remove_all(strWork);
            continue;
        }
        CWorkingCopy copy;
        DbFileError error;
        // Make refuses with UnsafeWorkingCopy; the victim's unchanged content shows nothing was
        // written through a link, and the dangling link's target must not have been created.
        EXPECT_FALSE(copy.Make(strFile, &error));
        EXPECT_EQ(error.problem, DbFileProblem::UnsafeWorkingCopy);
        EXPECT_EQ(ReadBytes(strVictim), "precious");
        EXPECT_FALSE(fs::exists(PathOf("nowhere.txt")));
        // remove_all also removes links and the folder, so the next case starts with the path
        // empty.
        fs::remove_all(strWork);
    }
}

TEST_F(WorkingCopyTest, StaleTemporariesGoAndLongNamesOpenAndSave)
{
    const std::string strFile = MakeFile("a.dat");
    const std::string strLive = PathOf(".velmora-Live01");
    for (const char* pszName : {".velmora-Ab12Cd", ".a.dat.Xy12Zq", ".velmora-Live01"})
        WriteBytes(PathOf(pszName), std::string(1000, 'x'));
    const std::string strNotOurs = PathOf(".velmora-readme.txt");
    WriteBytes(strNotOurs, "a user's file");
    // A save in progress in another window holds its temporary.
    const int fdLive = ::open(strLive.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fdLive, LOCK_EX), 0);

    // Opening deletes the two unlocked leftovers and keeps both the locked file and
    // .velmora-readme.txt.
    Open(strFile);
    EXPECT_FALSE(fs::exists(PathOf(".velmora-Ab12Cd")));
    EXPECT_FALSE(fs::exists(PathOf(".a.dat.Xy12Zq")));
    EXPECT_TRUE(fs::exists(strLive));
    EXPECT_TRUE(fs::exists(strNotOurs));
    ::close(fdLive);
    CloseWorkingDb();

    // The longest name a folder holds, minus the working copy's ".bak".
    const std::string strLongName = std::string(251 - 4, 'n') + ".dat";  // 251 + ".bak" = 255
    const std::string strLongPath = PathOf(strLongName);
    fs::copy_file(strFile, strLongPath);
    // The copy is opened, edited and saved back onto its own long path, and the edit is then read
    // back from the file.
    Open(strLongPath);
    Sql("UPDATE ChannelInfo SET name='LONG' WHERE ch_id=2");
    DbFileError error;
    ASSERT_TRUE(SaveWorkingDb(strLongPath, &error)) << error.strReason;
    CloseWorkingDb();
    EXPECT_EQ(FileText(strLongPath, "SELECT name FROM ChannelInfo WHERE ch_id=2"), "LONG");
    // Afterwards no name starting with ".velmora-" remains in the folder except the locked file
    // and the user's file.
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        if (entry.path() != strLive && entry.path() != strNotOurs) {
            EXPECT_NE(entry.path().filename().string().rfind(".velmora-", 0), 0u) << entry.path();
        }
    }
}

TEST_F(WorkingCopyTest, FilesThatAreNoDatabaseOrDamagedOpenNothing)
{
    const std::string strGood = MakeFile("good.dat");
    const std::string strBytes = ReadBytes(strGood);
    // More than 8192 bytes means the file spans several pages, and its half is still far more than
    // the header.
    ASSERT_GT(strBytes.size(), 8192u);
    // Every page's header but the first's overwritten.
    std::string strGarbled = strBytes;
    // Bytes 16 and 17 of a SQLite file header hold the page size, big-endian: 0x10 and 0x00 give
    // 16 * 256 = 4096.
    const size_t nPage = static_cast<unsigned char>(strBytes[16]) * 256u +
                         static_cast<unsigned char>(strBytes[17]);
    // Starting at nPage skips page 1, which holds the file header, and the loop stops once fewer
    // than 8 bytes remain.
    for (size_t nOffset = nPage; nOffset + 8 <= strGarbled.size(); nOffset += nPage)
        strGarbled.replace(nOffset, 8, 8, static_cast<char>(0xA5));
    struct Case {
        const char* pszName;
        std::string strBytes;
        DbFileProblem expected;
    };
    // A text file and an empty file must count as no database; a bare 100-byte header, half a file
    // and garbled pages must count as damaged.
    const Case cases[] = {
            {"passwd.dat", "root:x:0:0:root:/root:/bin/bash\n", DbFileProblem::NotADatabase},
            {"empty.dat", "", DbFileProblem::NotADatabase},
            {"header-only.dat", strBytes.substr(0, 100), DbFileProblem::Damaged},
            {"truncated.dat", strBytes.substr(0, strBytes.size() / 2), DbFileProblem::Damaged},
            {"garbled.dat", strGarbled, DbFileProblem::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        WriteBytes(PathOf(c.pszName), c.strBytes);
        CWorkingCopy copy;
        DbFileError error;
        EXPECT_FALSE(copy.Make(PathOf(c.pszName), &error));
        EXPECT_EQ(error.problem, c.expected);
        EXPECT_EQ(error.strPath, PathOf(c.pszName));
        // Whatever the failure, Make leaves the object closed.
        EXPECT_FALSE(copy.IsOpen());
    }
}

TEST_F(WorkingCopyTest, AFullDiskFailsWithItsReasonAndLeavesNothingBehind)
{
    const std::string strFile = MakeFile("a.dat");
    // A second database whose bytes must survive the failed save unchanged.
    const std::string strTarget = MakeFile("b.dat", 3);
    const std::string strBefore = ReadBytes(strTarget);
    Open(strFile);
    Sql("UPDATE ChannelInfo SET name='LOST' WHERE ch_id=1");
    {
        // While full is in scope, the faulty layer refuses writes to files matching ".velmora-",
        // the temporaries' prefix; Refused counts the refusals, so the test knows the fault was
        // hit.
        FaultyVfs full(".velmora-");
        DbFileError error;
        EXPECT_FALSE(SaveWorkingDb(strTarget, &error));
        EXPECT_GT(full.Refused(), 0);
        EXPECT_EQ(error.problem, DbFileProblem::CannotWrite);
        // The reason is the text of ENOSPC itself, not a generic failure.
        EXPECT_EQ(error.strReason, std::strerror(ENOSPC));
    }
    // The old target stays byte for byte and no temporary is left in the folder.
    EXPECT_EQ(ReadBytes(strTarget), strBefore);
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_NE(entry.path().filename().string().rfind(".velmora-", 0), 0u) << entry.path();
    CloseWorkingDb();

    // Making the working copy on a full disk: nothing opens, and the reason.
    FaultyVfs full(".bak");
    CWorkingCopy copy;
    DbFileError error;
    EXPECT_FALSE(copy.Make(strTarget, &error));
    EXPECT_EQ(error.problem, DbFileProblem::CannotOpen);
    EXPECT_EQ(error.strReason, std::strerror(ENOSPC));
    EXPECT_FALSE(copy.IsOpen());
}

TEST_F(WorkingCopyTest, SaveOverTheWorkingCopyOrWithoutADatabaseIsRefused)
{
    DbFileError error;
    // With no working copy installed, Save refuses with NoDatabase and creates no file.
    EXPECT_FALSE(SaveWorkingDb(PathOf("x.dat"), &error));
    EXPECT_EQ(error.problem, DbFileProblem::NoDatabase);
    EXPECT_FALSE(fs::exists(PathOf("x.dat")));

    const std::string strFile = MakeFile("a.dat");
    Open(strFile);
    // Saving onto the working copy's own path is refused as SameFile, and the data stays.
    EXPECT_FALSE(SaveWorkingDb(CurrentWorkPath(), &error));
    EXPECT_EQ(error.problem, DbFileProblem::SameFile);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id=1"), 1);
}

// Another program (a test, a database browser) reading the working copy
// holds a lock for a moment; an edit or an undo meanwhile waits for it
// instead of failing with "database is locked".
TEST_F(WorkingCopyTest, AWriteWaitsForAReaderOfTheWorkingCopy)
{
    const std::string strFile = MakeFile("a.dat");
    Open(strFile);
    const struct {
        const char* pszName;
        std::function<int()> write;
    } kWrites[] = {
            {"edit",
             [] {
                 return sqlite3_exec(g_db, "UPDATE ChannelInfo SET name='EDITED' WHERE ch_id=1",
                                     nullptr, nullptr, nullptr);
             }},
            {"undo", [] { return UndoLogUndo(); }},
    };
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.pszName);
        sqlite3* pReader = nullptr;
        // A read-only connection with a transaction that has read holds a shared lock on the
        // working copy.
        ASSERT_EQ(
                sqlite3_open_v2(CurrentWorkPath().c_str(), &pReader, SQLITE_OPEN_READONLY, nullptr),
                SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pReader, "BEGIN; SELECT count(*) FROM ChannelInfo;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // The reader lets go once the writer waits for it: a writer waiting
        // to commit holds the lock that keeps new readers out.
        std::atomic<bool> bDone{false};
        // The thread polls with new connections; a probe gets SQLITE_BUSY once the writer holds
        // the lock that keeps new readers out, and only then does the reader commit, so the write
        // had to wait rather than fail. The 60-second limit, or bDone, ends the loop if no probe
        // is refused.
        std::thread reader([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!bDone && std::chrono::steady_clock::now() < until) {
                sqlite3* pProbe = nullptr;
                sqlite3_open_v2(CurrentWorkPath().c_str(), &pProbe, SQLITE_OPEN_READONLY, nullptr);
                const int rc = sqlite3_exec(pProbe, "SELECT count(*) FROM sqlite_master", nullptr,
                                            nullptr, nullptr);
                sqlite3_close(pProbe);
                if (rc == SQLITE_BUSY)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sqlite3_exec(pReader, "COMMIT", nullptr, nullptr, nullptr);
        });
        // In the undo case the log holds the edit case's change, so there is something to undo.
        const int rc = write.write();
        bDone = true;
        reader.join();
        sqlite3_close(pReader);
        // SQLITE_OK is 0, which both sqlite3_exec and a successful UndoLogUndo return, so one
        // check covers both writes.
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(g_db);
        // UndoLogCut clears the redo side between cases.
        UndoLogCut();
    }
    // After the undo, the working copy's channel 1 name matches the source file's again.
    EXPECT_EQ(FileText(CurrentWorkPath(), "SELECT name FROM ChannelInfo WHERE ch_id=1"),
              FileText(strFile, "SELECT name FROM ChannelInfo WHERE ch_id=1"));
}

}  // namespace
