#include "db/statement.h"

#include "db/db_diagnostics.h"
#include "db/db_globals.h"
#include "db/statement_cache.h"

#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

// The prepared statements of g_db, one per SQL text (by address). A kept
// statement is either idle (reset, no bindings) or lent to one Statement.
// A second run of a text whose statement is lent out (a query run from
// inside another run of itself) gets a statement of its own, finalized when
// that run ends.
class StatementCache {
public:
    // The kept statement for pszSql, lent out; null when it is lent already
    // or was never prepared (the caller then prepares one).
    sqlite3_stmt* Borrow(const char* pszSql)
    {
        Follow();
        auto it = m_entries.find(pszSql);
        if (it == m_entries.end() || it->second.bLent) {
            return nullptr;
        }
        it->second.bLent = true;
        return it->second.pStmt;
    }

    // Keeps a statement just prepared for pszSql, lent out, unless the text
    // has one already. True when it is now kept.
    bool Keep(const char* pszSql, sqlite3_stmt* pStmt)
    {
        return m_entries.emplace(pszSql, Entry{pStmt, true}).second;
    }

    // Ends a run. A statement the cache no longer keeps (not kept at all, or
    // dropped while it was lent out) is finalized.
    void GiveBack(const char* pszSql, sqlite3_stmt* pStmt)
    {
        auto it = m_entries.find(pszSql);
        if (it == m_entries.end() || it->second.pStmt != pStmt) {
            sqlite3_finalize(pStmt);
            return;
        }
        sqlite3_reset(pStmt);
        sqlite3_clear_bindings(pStmt);
        it->second.bLent = false;
    }

    sqlite3* Connection() const { return m_pDb; }

    // Finalizes every idle statement and forgets all of them; those lent out
    // are finalized when given back.
    void Drop()
    {
        for (auto& [pszSql, entry] : m_entries) {
            if (!entry.bLent) {
                sqlite3_finalize(entry.pStmt);
            }
        }
        m_entries.clear();
        m_pDb = g_db;
    }

private:
    struct Entry {
        sqlite3_stmt* pStmt;
        bool bLent;
    };

    // Statements belong to the connection they were prepared on. Whoever
    // closes that connection drops them first (DbReleaseStatementsOf);
    // should g_db have been replaced without a close, they are dropped here
    // before any is used. A connection is not freed while it has
    // statements, so a new one never shares the old one's address while
    // any of these remain.
    void Follow()
    {
        if (m_pDb != g_db) {
            Drop();
        }
    }

    std::unordered_map<const char*, Entry> m_entries;
    sqlite3* m_pDb = nullptr;
};

// Never destroyed: a document closing g_db late in the program's exit still
// finds it.
StatementCache& Cache()
{
    static StatementCache* pCache = new StatementCache;
    return *pCache;
}

}  // namespace

void DbReleaseStatements()
{
    Cache().Drop();
}

void DbReleaseStatementsOf(sqlite3* pDb)
{
    if (pDb != nullptr && Cache().Connection() == pDb) {
        Cache().Drop();
    }
}

namespace db {

int Failed(int rc)
{
    DbDiagnostic("sqlite3 error : %d\n", rc);
    return -rc;
}

int64_t ParseDecimal(const char* psz)
{
    if (psz == nullptr) {
        return 0;
    }
    while (*psz == ' ' || (*psz >= '\t' && *psz <= '\r')) {
        ++psz;
    }
    bool bNegative = false;
    if (*psz == '+' || *psz == '-') {
        bNegative = *psz == '-';
        ++psz;
    }
    uint64_t nValue = 0;
    while (*psz >= '0' && *psz <= '9') {
        nValue = nValue * 10u + static_cast<uint64_t>(*psz - '0');
        ++psz;
    }
    if (bNegative) {
        nValue = 0u - nValue;
    }
    return static_cast<int64_t>(nValue);
}

void CopyName(char* pDst, std::size_t nLen, const char* pszSrc)
{
    std::memset(pDst, 0, nLen);
    if (pszSrc != nullptr) {
        std::memcpy(pDst, pszSrc, strnlen(pszSrc, nLen - 1));
    }
}

Param Int(int64_t nValue)
{
    return Param{false, nValue, nullptr, 0};
}

Param Text(const char* psz)
{
    if (psz == nullptr) {
        psz = "";
    }
    std::size_t n = std::strlen(psz);
    return Param{true, 0, psz, n > INT_MAX ? INT_MAX : static_cast<int>(n)};
}

Param Field(const char* pField, std::size_t nFieldLen)
{
    return Param{true, 0, pField, static_cast<int>(strnlen(pField, nFieldLen - 1))};
}

// --- Statement --------------------------------------------------------------

Statement::~Statement()
{
    if (m_pStmt != nullptr) {
        Cache().GiveBack(m_pszSql, m_pStmt);
    }
}

int Statement::Prepare(const char* pszSql, std::initializer_list<Param> params)
{
    if (g_db == nullptr) {
        return SQLITE_MISUSE;
    }
    m_pszSql = pszSql;
    m_pStmt = Cache().Borrow(pszSql);
    if (m_pStmt == nullptr) {
        sqlite3_stmt* pStmt = nullptr;
        int rc = sqlite3_prepare_v2(g_db, pszSql, -1, &pStmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(pStmt);
            return Primary(rc);
        }
        if (pStmt == nullptr) {
            return SQLITE_MISUSE;  // a text without a statement
        }
        Cache().Keep(pszSql, pStmt);
        m_pStmt = pStmt;
    }
    int rc = SQLITE_OK;
    int nIndex = 1;
    for (const Param& p : params) {
        rc = p.bText ? sqlite3_bind_text(m_pStmt, nIndex, p.pszText, p.nLen, SQLITE_STATIC)
                     : sqlite3_bind_int64(m_pStmt, nIndex, p.nValue);
        if (rc != SQLITE_OK) {
            return Primary(rc);
        }
        ++nIndex;
    }
    return SQLITE_OK;
}

int Statement::Step()
{
    int rc = sqlite3_step(m_pStmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? rc : Primary(rc);
}

// --- Row ----------------------------------------------------------------------

int Row::Type(int nCol) const
{
    return nCol < m_nCols ? sqlite3_column_type(m_pStmt, nCol) : SQLITE_NULL;
}

const char* Row::Text(int nCol) const
{
    if (nCol >= m_nCols) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nCol));
}

int64_t Row::Int(int nCol) const
{
    if (nCol >= m_nCols) {
        return 0;
    }
    switch (Type(nCol)) {
    case SQLITE_INTEGER:
        // Same value as parsing its decimal text, without the detour.
        return sqlite3_column_int64(m_pStmt, nCol);
    case SQLITE_NULL:
        return 0;
    default:
        return ParseDecimal(Text(nCol));
    }
}

double Row::Real(int nCol) const
{
    return nCol < m_nCols ? sqlite3_column_double(m_pStmt, nCol) : 0.0;
}

// --- Exec -------------------------------------------------------------------

int Exec(const char* pszSql, std::initializer_list<Param> params)
{
    Statement stmt;
    int rc = stmt.Prepare(pszSql, params);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = stmt.Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace db
