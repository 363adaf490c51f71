#pragma once
// CDbTransaction: one scope of work on g_db that is kept whole or not at all.
// Every batch and every multi-statement operation uses it, so they nest: a
// cascade run inside a caller's batch commits with the batch and is rolled
// back with it.
//
//     CDbTransaction txn;
//     if (txn.Result() != 0)
//         return txn.Result();      // nothing was started
//     ...                           // any early return rolls the scope back
//     return txn.Commit();          // 0, or negative and rolled back
//
// What it writes:
// - no transaction open on g_db (sqlite3_get_autocommit is non-zero):
//   "BEGIN", then "COMMIT"; "ROLLBACK" when the scope ends uncommitted;
// - a transaction already open (the caller's batch, or BeginTransaction):
//   "SAVEPOINT velmora", then "RELEASE velmora" (the work joins the open
//   transaction); "ROLLBACK TO velmora" and "RELEASE velmora" when the scope
//   ends uncommitted, which undoes this scope only.
// A failure of BEGIN, COMMIT, SAVEPOINT, RELEASE or of a rollback produces
// the standard diagnostic "sqlite3 error : %d\n". A rollback is skipped when
// SQLite has already ended the transaction itself.
//
// A top-level scope is also an undo scope (db/undo_log.h): what it writes is
// one undo step.
//
// Scopes end in the reverse order of their start (as local objects do). Only
// the thread that owns g_db uses them.

class CDbTransaction {
public:
    CDbTransaction();
    ~CDbTransaction();  // rolls back when Commit() was not reached
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // 0 while the scope is open or committed; the negated SQLite result code
    // of the BEGIN or SAVEPOINT that failed (-21 with no connection); -4
    // (SQLITE_ABORT) once Rollback() ended it; a failed Commit()'s result.
    int Result() const { return m_nResult; }
    // True when the scope is a savepoint inside a transaction already open.
    bool IsNested() const { return m_bNested; }

    // Keeps the scope's work: 0, or the negated result code of a COMMIT or
    // RELEASE that failed, in which case the scope is rolled back. On a scope
    // that is no longer open it changes nothing and returns Result().
    int Commit();
    // Undoes the scope's work now (the destructor then does nothing).
    void Rollback();

private:
    bool m_bOpen = false;
    bool m_bNested = false;
    bool m_bUndoScope = false;
    int m_nResult = 0;
};
