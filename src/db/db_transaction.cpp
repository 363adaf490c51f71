#include "db/db_transaction.h"

#include "db/db_diagnostics.h"
#include "db/db_globals.h"
#include "db/statement.h"
#include "db/undo_log.h"

namespace {

// One name serves every depth: ROLLBACK TO and RELEASE act on the innermost
// savepoint of that name, which is always this scope's own.
constexpr const char* kSavepoint = "SAVEPOINT velmora";
constexpr const char* kRelease = "RELEASE velmora";
constexpr const char* kRollbackTo = "ROLLBACK TO velmora";

bool InTransaction()
{
    return g_db != nullptr && sqlite3_get_autocommit(g_db) == 0;
}

// Runs a statement that ends or rewinds a transaction; only its diagnostic
// is left when it fails.
void Undo(const char* pszSql)
{
    int rc = db::Exec(pszSql);
    if (rc != SQLITE_OK) {
        DbDiagnostic("sqlite3 error : %d\n", rc);
    }
}

}  // namespace

CDbTransaction::CDbTransaction()
{
    m_bNested = InTransaction();
    // A top-level scope is one undo step (when steps end with scopes).
    if (!m_bNested) {
        UndoLogBeginScope();
        m_bUndoScope = true;
    }
    int rc = db::Exec(m_bNested ? kSavepoint : "BEGIN");
    if (rc != SQLITE_OK) {
        m_nResult = db::Failed(rc);
        return;
    }
    m_bOpen = true;
}

CDbTransaction::~CDbTransaction()
{
    Rollback();
    if (m_bUndoScope)
        UndoLogEndScope();
}

int CDbTransaction::Commit()
{
    if (!m_bOpen) {
        return m_nResult;
    }
    int rc = db::Exec(m_bNested ? kRelease : "COMMIT");
    if (rc != SQLITE_OK) {
        int nResult = db::Failed(rc);
        Rollback();
        m_nResult = nResult;
        return nResult;
    }
    m_bOpen = false;
    return 0;
}

void CDbTransaction::Rollback()
{
    if (!m_bOpen) {
        return;
    }
    m_bOpen = false;
    m_nResult = -SQLITE_ABORT;
    // Some failures (a full disk, an I/O error) make SQLite end the whole
    // transaction itself; then there is nothing left to undo.
    if (!InTransaction()) {
        return;
    }
    if (m_bNested) {
        Undo(kRollbackTo);
        Undo(kRelease);
    } else {
        Undo("ROLLBACK");
    }
}
