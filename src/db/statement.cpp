#include "db/statement.h"

#include "db/db_diagnostics.h"
#include "db/db_globals.h"

#include <climits>
#include <cstring>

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
    sqlite3_finalize(m_pStmt);
}

int Statement::Prepare(const char* pszSql, std::initializer_list<Param> params)
{
    if (g_db == nullptr) {
        return SQLITE_MISUSE;
    }
    int rc = sqlite3_prepare_v2(g_db, pszSql, -1, &m_pStmt, nullptr);
    if (rc != SQLITE_OK) {
        return Primary(rc);
    }
    if (m_pStmt == nullptr) {
        return SQLITE_MISUSE;
    }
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
    switch (sqlite3_column_type(m_pStmt, nCol)) {
    case SQLITE_INTEGER:
        // Same value as parsing its decimal text, without the detour.
        return sqlite3_column_int64(m_pStmt, nCol);
    case SQLITE_NULL:
        return 0;
    default:
        return ParseDecimal(Text(nCol));
    }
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
