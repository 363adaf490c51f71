#include "db/working_copy.h"

#include "db/db_globals.h"
#include "db/statement_cache.h"
#include "db/undo_log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The one working copy this process has made current (its connection is g_db).
CWorkingCopy g_current;

constexpr const char kTempPrefix[] = ".velmora-";
constexpr const char kTempPattern[] = ".velmora-XXXXXX";
// How long a connection waits for another program's lock on a file.
constexpr int kBusyTimeoutMs = 5000;

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

bool Fail(DbFileError* pError, DbFileProblem problem, const std::string& strPath,
          const std::string& strReason = {})
{
    if (pError) {
        pError->problem = problem;
        pError->strPath = strPath;
        pError->strReason = strReason;
    }
    return false;
}

std::string FolderOf(const std::string& strPath)
{
    const size_t slash = strPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : strPath.substr(0, slash);
}

std::string NameOf(const std::string& strPath)
{
    const size_t slash = strPath.rfind('/');
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Closes a connection after finalizing whatever statements are still
// prepared on it, so that the close really releases the file.
void CloseConnection(sqlite3*& pDb)
{
    if (!pDb)
        return;
    // The statement layer's kept statements go through the layer, so that
    // it forgets them; anything else still prepared goes here.
    DbReleaseStatementsOf(pDb);
    while (sqlite3_stmt* pStmt = sqlite3_next_stmt(pDb, nullptr))
        sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    pDb = nullptr;
}

// The system's words for a failed SQLite call on pDb.
std::string SqliteReason(sqlite3* pDb, int rc)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL)
        return ErrnoText(ENOSPC);
    const int err = pDb ? sqlite3_system_errno(pDb) : 0;
    if (err != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                     primary == SQLITE_READONLY || primary == SQLITE_PERM))
        return ErrnoText(err);
    return sqlite3_errstr(rc);
}

bool Exec(sqlite3* pDb, const char* pszSql)
{
    return sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string JournalMode(sqlite3* pDb)
{
    std::string mode;
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, "PRAGMA journal_mode", -1, &pStmt, nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text(pStmt, 0))
        mode = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
    sqlite3_finalize(pStmt);
    return mode;
}

// Copies every page of pSource's main database into pDest's. The
// destination needs neither a journal nor syncing while it is written: it is
// private until the caller has flushed it, and a broken one is simply made
// again.
int BackupInto(sqlite3* pSource, sqlite3* pDest, std::string* pReason)
{
    int rc = SQLITE_OK;
    if (!(Exec(pDest, "PRAGMA journal_mode=OFF") && Exec(pDest, "PRAGMA synchronous=OFF")))
        rc = sqlite3_errcode(pDest);
    if (rc == SQLITE_OK) {
        sqlite3_backup* pBackup = sqlite3_backup_init(pDest, "main", pSource, "main");
        if (!pBackup) {
            rc = sqlite3_errcode(pDest);
        } else {
            rc = sqlite3_backup_step(pBackup, -1);
            const int finish = sqlite3_backup_finish(pBackup);
            if (rc == SQLITE_DONE)
                rc = finish;
        }
    }
    if (rc != SQLITE_OK && pReason) {
        // A failure on the source side leaves the destination's code clean.
        const int destRc = sqlite3_errcode(pDest);
        *pReason = SqliteReason(destRc != SQLITE_OK ? pDest : pSource, rc);
    }
    return rc;
}

// Writes n bytes at p into the file at strDest through the default VFS (as
// SQLite would, full disk and all), in large pieces rather than a call per
// page.
int WriteThroughVfs(const std::string& strDest, const unsigned char* p, sqlite3_int64 n,
                    std::string* pReason)
{
    // Never through a link, as SQLITE_OPEN_NOFOLLOW would refuse.
    struct stat destStat {};
    if (::lstat(strDest.c_str(), &destStat) == 0 && S_ISLNK(destStat.st_mode)) {
        if (pReason)
            *pReason = ErrnoText(ELOOP);
        return SQLITE_CANTOPEN;
    }
    sqlite3_vfs* pVfs = sqlite3_vfs_find(nullptr);
    const sqlite3_filename name = sqlite3_create_filename(strDest.c_str(), "", "", 0, nullptr);
    std::vector<unsigned char> file(static_cast<size_t>(pVfs->szOsFile));
    auto* pFile = reinterpret_cast<sqlite3_file*>(file.data());
    int nOutFlags = 0;
    int rc = name ? pVfs->xOpen(pVfs, name, pFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB,
                                &nOutFlags)
                  : SQLITE_NOMEM;
    // SQLite's own files take writes below 128 KiB.
    constexpr sqlite3_int64 kPiece = 64 * 1024;
    for (sqlite3_int64 nAt = 0; rc == SQLITE_OK && nAt < n; nAt += kPiece)
        rc = pFile->pMethods->xWrite(pFile, p + nAt, static_cast<int>(std::min(kPiece, n - nAt)),
                                     nAt);
    int err = 0;
    if (rc != SQLITE_OK && pVfs->xGetLastError) {
        char sz[1];
        err = pVfs->xGetLastError(pVfs, 0, sz);
    }
    if (name && pFile->pMethods)
        pFile->pMethods->xClose(pFile);
    sqlite3_free_filename(name);
    if (rc != SQLITE_OK && pReason)
        *pReason = (rc & 0xff) == SQLITE_FULL ? ErrnoText(ENOSPC)
                   : err != 0                 ? ErrnoText(err)
                                              : sqlite3_errstr(rc);
    return rc;
}

// The same into the file at strDest, which must be ours and not a link: the
// pages are gathered in memory first, then written at once.
int Backup(sqlite3* pSource, const std::string& strDest, std::string* pReason)
{
    sqlite3* pMem = nullptr;
    int rc = sqlite3_open_v2("velmora-save", &pMem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             "memdb");
    if (rc == SQLITE_OK) {
        rc = BackupInto(pSource, pMem, pReason);
    } else if (pReason) {
        *pReason = SqliteReason(pMem, rc);
    }
    if (rc == SQLITE_OK) {
        sqlite3_int64 n = 0;
        const unsigned char* p = sqlite3_serialize(pMem, "main", &n, SQLITE_SERIALIZE_NOCOPY);
        if (p || n == 0) {
            rc = WriteThroughVfs(strDest, p, n, pReason);
        } else {
            rc = SQLITE_NOMEM;
            if (pReason)
                *pReason = sqlite3_errstr(rc);
        }
    }
    sqlite3_close(pMem);
    return rc;
}

void SyncFolder(const std::string& strFolder)
{
    const int fd = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Our temporary names: the short one, and the one earlier versions used
// ("." + file name + "." + six characters).
bool IsOurTemporary(const std::string& strName, const std::string& strFileName)
{
    if (strName.size() == sizeof kTempPattern - 1 && strName.rfind(kTempPrefix, 0) == 0)
        return true;
    const std::string strOld = "." + strFileName + ".";
    return !strFileName.empty() && strName.size() == strOld.size() + 6 &&
           strName.compare(0, strOld.size(), strOld) == 0;
}

}  // namespace

// --- CWorkingCopy --------------------------------------------------------------

CWorkingCopy::~CWorkingCopy()
{
    Close();
}

CWorkingCopy::CWorkingCopy(CWorkingCopy&& other) noexcept
    : m_pDb(std::exchange(other.m_pDb, nullptr))
    , m_nLockFd(std::exchange(other.m_nLockFd, -1))
    , m_strFile(std::move(other.m_strFile))
    , m_strPath(std::move(other.m_strPath))
{
    other.m_strFile.clear();
    other.m_strPath.clear();
}

CWorkingCopy& CWorkingCopy::operator=(CWorkingCopy&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pDb = std::exchange(other.m_pDb, nullptr);
        m_nLockFd = std::exchange(other.m_nLockFd, -1);
        m_strFile = std::move(other.m_strFile);
        m_strPath = std::move(other.m_strPath);
        other.m_strFile.clear();
        other.m_strPath.clear();
    }
    return *this;
}

std::string CWorkingCopy::WorkPathOf(const std::string& strFile)
{
    return strFile + ".bak";
}

void CWorkingCopy::Close()
{
    CloseConnection(m_pDb);
    // The lock goes last: until the connection is closed the copy is ours.
    CloseFd(m_nLockFd);
    m_strFile.clear();
    m_strPath.clear();
}

sqlite3* CWorkingCopy::Release()
{
    return std::exchange(m_pDb, nullptr);
}

bool CWorkingCopy::Make(const std::string& strFile, DbFileError* pError)
{
    return Lock(strFile, pError) && Fill(pError);
}

bool CWorkingCopy::Lock(const std::string& strFile, DbFileError* pError)
{
    Close();
    const std::string strWork = WorkPathOf(strFile);
    auto fail = [&](DbFileProblem problem, const std::string& strPath,
                    const std::string& strReason = {}) {
        Close();
        return Fail(pError, problem, strPath, strReason);
    };

    // The lock is taken on the working copy itself, opened without following
    // a link; a copy that is a link, not a plain file, or not ours is left
    // alone.
    m_nLockFd =
            ::open(strWork.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_nLockFd < 0) {
        const int err = errno;
        if (err == ELOOP || err == EISDIR)
            return fail(DbFileProblem::UnsafeWorkingCopy, strWork);
        return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(err));
    }
    struct stat workStat {};
    if (::fstat(m_nLockFd, &workStat) != 0)
        return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(errno));
    if (!S_ISREG(workStat.st_mode) || workStat.st_uid != ::geteuid() || workStat.st_nlink != 1)
        return fail(DbFileProblem::UnsafeWorkingCopy, strWork);
    if (::flock(m_nLockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            return fail(DbFileProblem::InUse, strFile);
        return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(err));
    }
    m_strFile = strFile;
    m_strPath = strWork;
    return true;
}

bool CWorkingCopy::Fill(DbFileError* pError)
{
    CloseConnection(m_pDb);
    const std::string strFile = m_strFile;
    const std::string strWork = m_strPath;
    auto fail = [&](DbFileProblem problem, const std::string& strPath,
                    const std::string& strReason = {}) {
        Close();
        return Fail(pError, problem, strPath, strReason);
    };
    struct stat workStat {};
    if (m_nLockFd < 0 || ::fstat(m_nLockFd, &workStat) != 0)
        return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(m_nLockFd < 0 ? EBADF : errno));

    struct stat fileStat {};
    if (::stat(strFile.c_str(), &fileStat) != 0)
        return fail(DbFileProblem::CannotOpen, strFile, ErrnoText(errno));
    if (!S_ISREG(fileStat.st_mode) || fileStat.st_size == 0)
        return fail(DbFileProblem::NotADatabase, strFile);

    // What a killed session left: its temporaries, and journals that SQLite
    // would otherwise roll into the fresh copy.
    RemoveStaleTemporaries(FolderOf(strFile), NameOf(strFile));
    for (const char* pszSuffix : {"-journal", "-wal", "-shm"}) {
        // A name too long to exist was never left behind either.
        if (::unlink((strWork + pszSuffix).c_str()) != 0 && errno != ENOENT &&
            errno != ENAMETOOLONG)
            return fail(DbFileProblem::CannotOpen, strWork + pszSuffix, ErrnoText(errno));
    }
    if ((workStat.st_mode & S_IWUSR) == 0 && ::fchmod(m_nLockFd, 0600) != 0)
        return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(errno));
    {
        const int fd = ::open(strWork.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(DbFileProblem::CannotOpen, strWork, ErrnoText(errno));
        struct stat truncated {};
        const bool bSame = ::fstat(fd, &truncated) == 0 && SameFile(truncated, workStat);
        ::close(fd);
        if (!bSame)
            return fail(DbFileProblem::UnsafeWorkingCopy, strWork);
    }

    int rc = sqlite3_open_v2(strWork.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    struct stat opened {};
    if (rc != SQLITE_OK)
        return fail(DbFileProblem::CannotOpen, strWork, SqliteReason(m_pDb, rc));
    if (::lstat(strWork.c_str(), &opened) != 0 || !SameFile(opened, workStat))
        return fail(DbFileProblem::UnsafeWorkingCopy, strWork);
    // Another program reading the copy for a moment makes an edit wait, not
    // fail with "database is locked".
    sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);

    // The fresh copy, page by page through SQLite, straight into the
    // connection the user will edit with (its cache then holds the pages
    // the check below reads): a file in write-ahead-log mode comes with what
    // its log holds, and a file SQLite cannot read as a database says so here.
    sqlite3* pSource = nullptr;
    rc = sqlite3_open_v2(strFile.c_str(), &pSource, SQLITE_OPEN_READONLY, nullptr);
    std::string strReason;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(pSource, kBusyTimeoutMs);
        rc = BackupInto(pSource, m_pDb, &strReason);
    } else {
        strReason = SqliteReason(pSource, rc);
    }
    sqlite3_close(pSource);
    switch (rc & 0xff) {
    case SQLITE_OK:
        break;
    case SQLITE_NOTADB:
        return fail(DbFileProblem::NotADatabase, strFile);
    case SQLITE_CORRUPT:
        return fail(DbFileProblem::Damaged, strFile);
    default:
        return fail(DbFileProblem::CannotOpen, strFile, strReason);
    }

    sqlite3_stmt* pStmt = nullptr;
    rc = sqlite3_prepare_v2(m_pDb, "PRAGMA quick_check", -1, &pStmt, nullptr);
    std::string strCheck;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(pStmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* psz = sqlite3_column_text(pStmt, 0);
            strCheck = psz ? reinterpret_cast<const char*>(psz) : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(pStmt);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return fail(DbFileProblem::NotADatabase, strFile);
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc == SQLITE_OK && strCheck != "ok"))
        return fail(DbFileProblem::Damaged, strFile);
    if (rc != SQLITE_OK)
        return fail(DbFileProblem::CannotOpen, strWork, SqliteReason(m_pDb, rc));

    // Edits are journaled again. A copy of a file in write-ahead-log mode
    // is in that mode now (the check opened its log) and stays so; a name
    // so long that "<copy>-journal" cannot exist keeps its rollback journal
    // in memory (the copy is made afresh at every open anyway).
    if (JournalMode(m_pDb) != "wal") {
        const long nNameMax = ::pathconf(FolderOf(strWork).c_str(), _PC_NAME_MAX);
        const bool bRoom = NameOf(strWork).size() + std::strlen("-journal") <=
                           static_cast<size_t>(nNameMax > 0 ? nNameMax : 255);
        if (!Exec(m_pDb, bRoom ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=MEMORY"))
            return fail(DbFileProblem::CannotOpen, strWork, sqlite3_errmsg(m_pDb));
    }
    if (!Exec(m_pDb, "PRAGMA synchronous=FULL"))
        return fail(DbFileProblem::CannotOpen, strWork, sqlite3_errmsg(m_pDb));

    if (pError)
        *pError = DbFileError{};
    return true;
}

// --- The current working copy ------------------------------------------------------

void InstallWorkingCopy(CWorkingCopy&& copy)
{
    CloseWorkingDb();
    g_current = std::move(copy);
    g_db = g_current.m_pDb;
    // Each working copy starts a history of its own.
    UndoLogAttach(g_db);
}

void CloseWorkingDb()
{
    UndoLogDetach();
    // g_db may have been opened by someone else (the tests do); it is
    // closed either way.
    if (g_db != g_current.m_pDb)
        CloseConnection(g_db);
    g_current.Close();
    g_db = nullptr;
}

const std::string& CurrentWorkPath()
{
    return g_current.Path();
}

// --- Save ---------------------------------------------------------------------------

bool SaveWorkingDb(const std::string& strTarget, DbFileError* pError)
{
    if (!g_db)
        return Fail(pError, DbFileProblem::NoDatabase, strTarget);
    if (strTarget.empty())
        return Fail(pError, DbFileProblem::CannotWrite, strTarget, ErrnoText(ENOENT));
    // A transaction still open means the connection is between two states of
    // the data; neither is what the user would expect in the file.
    if (sqlite3_get_autocommit(g_db) == 0)
        return Fail(pError, DbFileProblem::Inconsistent, strTarget);

    // The user chose this name: a link there has the file it names replaced.
    std::string strFinal = strTarget;
    struct stat linkStat {};
    if (::lstat(strTarget.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        if (char* psz = ::realpath(strTarget.c_str(), nullptr)) {
            strFinal = psz;
            std::free(psz);
        } else {
            std::vector<char> buf(PATH_MAX + 1);
            const ssize_t n = ::readlink(strTarget.c_str(), buf.data(), PATH_MAX);
            if (n <= 0)
                return Fail(pError, DbFileProblem::CannotWrite, strTarget, ErrnoText(errno));
            std::string strLinked(buf.data(), static_cast<size_t>(n));
            strFinal = strLinked[0] == '/' ? strLinked : FolderOf(strTarget) + "/" + strLinked;
        }
    }

    struct stat targetStat {};
    const bool bExists = ::stat(strFinal.c_str(), &targetStat) == 0;
    mode_t mode = 0;
    if (bExists) {
        if (!S_ISREG(targetStat.st_mode))
            return Fail(pError, DbFileProblem::CannotWrite, strFinal, "not a regular file");
        struct stat workStat {};
        const char* pszWork = sqlite3_db_filename(g_db, "main");
        if (pszWork && ::stat(pszWork, &workStat) == 0 && SameFile(workStat, targetStat))
            return Fail(pError, DbFileProblem::SameFile, strFinal);
        if (::access(strFinal.c_str(), W_OK) != 0)
            return Fail(pError, DbFileProblem::CannotWrite, strFinal, ErrnoText(errno));
        mode = targetStat.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string strFolder = FolderOf(strFinal);
    std::string strTemp = strFolder + "/" + kTempPattern;
    int fd = ::mkostemp(strTemp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(pError, DbFileProblem::CannotWrite, strFinal, ErrnoText(errno));
    // Held until the rename: a temporary whose writer is alive is not stale.
    ::flock(fd, LOCK_EX);
    auto failAndRemove = [&](DbFileProblem problem, const std::string& strReason) {
        ::unlink(strTemp.c_str());
        CloseFd(fd);
        return Fail(pError, problem, strFinal, strReason);
    };
    if (::fchmod(fd, mode) != 0)
        return failAndRemove(DbFileProblem::CannotWrite, ErrnoText(errno));

    std::string strReason;
    const int rc = Backup(g_db, strTemp, &strReason);
    switch (rc & 0xff) {
    case SQLITE_OK:
        break;
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return failAndRemove(DbFileProblem::CannotWrite, strReason);
    default:
        return failAndRemove(DbFileProblem::Inconsistent, strReason);
    }
    if (::fsync(fd) != 0)
        return failAndRemove(DbFileProblem::CannotWrite, ErrnoText(errno));
    if (::rename(strTemp.c_str(), strFinal.c_str()) != 0)
        return failAndRemove(DbFileProblem::CannotWrite, ErrnoText(errno));
    CloseFd(fd);
    SyncFolder(strFolder);
    if (pError)
        *pError = DbFileError{};
    return true;
}

bool CheckpointWorkingDb(DbFileError* pError)
{
    const char* pszWork = g_db ? sqlite3_db_filename(g_db, "main") : nullptr;
    const std::string strWork = pszWork ? pszWork : "";
    if (!g_db)
        return Fail(pError, DbFileProblem::NoDatabase, strWork);
    if (sqlite3_get_autocommit(g_db) == 0)
        return Fail(pError, DbFileProblem::Inconsistent, strWork);
    if (JournalMode(g_db) == "wal") {
        int nLog = -1;
        int nDone = -1;
        const int rc =
                sqlite3_wal_checkpoint_v2(g_db, "main", SQLITE_CHECKPOINT_TRUNCATE, &nLog, &nDone);
        // Every frame of the log must be in the file, or the file is stale.
        if (rc != SQLITE_OK || nLog != nDone)
            return Fail(pError, DbFileProblem::Inconsistent, strWork,
                        rc != SQLITE_OK ? SqliteReason(g_db, rc) : "the log is still in use");
    }
    if (pError)
        *pError = DbFileError{};
    return true;
}

// --- Stale temporaries --------------------------------------------------------------

void RemoveStaleTemporaries(const std::string& strFolder, const std::string& strFileName)
{
    DIR* pDir = ::opendir(strFolder.c_str());
    if (!pDir)
        return;
    std::vector<std::string> stale;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (IsOurTemporary(pEntry->d_name, strFileName))
            stale.emplace_back(pEntry->d_name);
    }
    ::closedir(pDir);

    for (const std::string& strName : stale) {
        const std::string strPath = strFolder + "/" + strName;
        const int fd = ::open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat fdStat {};
        struct stat pathStat {};
        // Ours, a plain file, and no live writer holds it.
        if (::fstat(fd, &fdStat) == 0 && S_ISREG(fdStat.st_mode) && fdStat.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(strPath.c_str(), &pathStat) == 0 &&
            SameFile(fdStat, pathStat))
            ::unlink(strPath.c_str());
        ::close(fd);
    }
}
