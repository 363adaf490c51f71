#pragma once
// CWorkingCopy: the file the user edits is never edited in place. Opening a
// file makes a working copy beside it (<file>.bak) through SQLite's backup
// API, checks it (pragma quick_check) and opens a connection on it; Save
// writes what that connection sees into a temporary file beside the target
// (backup API again, into memory, then written in large pieces), flushes it
// and renames it over the target. So a save holds the edits whatever the
// journal mode (a WAL file's edits live in <file>.bak-wal), and a crash at
// any moment leaves the target old or new.
//
// One window owns a working copy: an advisory lock (flock) on the working
// copy is held for as long as the connection is open, and the kernel drops
// it when the process dies, so a later open takes over a dead owner's copy.
// The working copy is never written through a symbolic link, nor when it is
// somebody else's file. Its connection waits a few seconds for another
// program's lock on it rather than failing an edit.
//
// The process's current working copy is the one whose connection is g_db:
// InstallWorkingCopy() makes a prepared copy current (closing the previous
// one), SaveWorkingDb() saves it, CloseWorkingDb() closes it.
//
// Plain C++ on the SQLite C API, no Qt.

#include <string>

struct sqlite3;

enum class DbFileProblem {
    None,
    CannotOpen,         // the file or its working copy cannot be read or made
    NotADatabase,       // the file is not an SQLite database
    Damaged,            // an SQLite database that fails its integrity check
    InUse,              // another window (process) owns the working copy
    UnsafeWorkingCopy,  // <file>.bak is a link, not a file, or not ours
    NoDatabase,         // save without an open database
    Inconsistent,       // save while a transaction is open or after a failed one
    SameFile,           // save over the working copy itself
    CannotWrite,        // the target or its folder cannot be written
};

struct DbFileError {
    DbFileProblem problem = DbFileProblem::None;
    std::string strPath;    // the file concerned
    std::string strReason;  // the system's reason ("No space left on device"), may be empty
};

class CWorkingCopy {
public:
    CWorkingCopy() = default;
    ~CWorkingCopy();
    CWorkingCopy(CWorkingCopy&& other) noexcept;
    CWorkingCopy& operator=(CWorkingCopy&& other) noexcept;
    CWorkingCopy(const CWorkingCopy&) = delete;
    CWorkingCopy& operator=(const CWorkingCopy&) = delete;

    // Locks strFile's working copy, removes what a killed session left
    // there (journals, our temporary files), fills it afresh from strFile
    // and opens a connection on it. On failure nothing is held and the
    // working copy of a file that is someone else's is left untouched.
    bool Make(const std::string& strFile, DbFileError* pError);
    // Make in two steps: Lock() takes strFile's working copy for this
    // window (nothing is written), Fill() makes it afresh from the file and
    // opens the connection. Save As locks the new file's copy before it
    // writes the file.
    bool Lock(const std::string& strFile, DbFileError* pError);
    bool Fill(DbFileError* pError);

    bool IsOpen() const { return m_pDb != nullptr; }
    sqlite3* Connection() const { return m_pDb; }
    const std::string& Path() const { return m_strPath; }

    // Finalizes the connection's statements, closes it, releases the lock.
    void Close();

    // The working copy's name for a file.
    static std::string WorkPathOf(const std::string& strFile);

private:
    friend void InstallWorkingCopy(CWorkingCopy&& copy);
    friend void CloseWorkingDb();
    sqlite3* Release();

    sqlite3* m_pDb = nullptr;
    int m_nLockFd = -1;
    std::string m_strFile;
    std::string m_strPath;
};

// Makes copy the current working copy (g_db = its connection) after closing
// the current one.
void InstallWorkingCopy(CWorkingCopy&& copy);
// Closes g_db (whoever opened it) and releases the current copy's lock.
void CloseWorkingDb();
// Path of the current working copy; empty when there is none.
const std::string& CurrentWorkPath();

// Saves what g_db sees over strTarget: a temporary file in the target's
// folder, flushed, renamed over the target, the folder flushed. The saved
// file keeps the journal mode of the working copy. A target that is a
// symbolic link has the file it names replaced. On failure the target is
// left as it was and no temporary file stays.
bool SaveWorkingDb(const std::string& strTarget, DbFileError* pError);

// Makes the working copy's file hold everything g_db sees, so that the file
// itself can be sent or copied as it is: in WAL mode the edits still in
// <file>.bak-wal are checkpointed into it (and the log emptied). Refused
// while a transaction is open; fails when the checkpoint cannot complete.
bool CheckpointWorkingDb(DbFileError* pError);

// The temporary files our saves use: short names (".velmora-XXXXXX"), so any
// legal target name can be saved. Stale ones (their writer gone) are removed
// by Make() in the folder of the file it opens.
void RemoveStaleTemporaries(const std::string& strFolder, const std::string& strFileName);
