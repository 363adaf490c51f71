#pragma once
// Statement: running one SQL text on g_db with bound parameters, and reading
// its result rows. Internal to the statement layer (src/db); nothing outside
// it includes this header.
//
// Every statement is prepared with its parameters bound rather than formatted
// into the text: a name can never change what a statement does, and the
// statements otherwise read exactly as the receiver's tools expect them.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace db {

// The connection may have extended result codes switched on; callers get the
// primary code either way (a constraint violation is always 19).
inline int Primary(int rc)
{
    return rc & 0xff;
}

// The standard diagnostic "sqlite3 error : %d\n"; returns the negated code.
int Failed(int rc);

// Cell texts are numbers by decimal parse: leading white space, an optional
// sign, digits up to the first non-digit; no digits give 0. The value wraps
// like the field it lands in, so the callers narrow it to the field's width.
int64_t ParseDecimal(const char* psz);

// Copies at most nLen - 1 bytes of a text into a zero-filled field.
void CopyName(char* pDst, std::size_t nLen, const char* pszSrc);

// One bound parameter: an integer, or a text of known length.
struct Param {
    bool bText;
    int64_t nValue;
    const char* pszText;
    int nLen;
};

Param Int(int64_t nValue);
// A text argument given as a C string (null binds as an empty text).
Param Text(const char* psz);
// A text held in a record field of nFieldLen bytes: never read beyond the
// field, and never more than the field can hold when it is read back.
Param Field(const char* pField, std::size_t nFieldLen);

// One run of one SQL text on g_db. The prepared statement is kept for the
// life of the connection (see db/statement_cache.h) and found again by the
// text's address, so the text must have static storage: the layer's
// literals. The run ends (reset, bindings cleared) when the object goes.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // SQLITE_OK, or a primary error code (SQLITE_MISUSE with no connection).
    int Prepare(const char* pszSql, std::initializer_list<Param> params);
    // SQLITE_ROW, SQLITE_DONE or a primary error code.
    int Step();

    sqlite3_stmt* Get() const { return m_pStmt; }

private:
    const char* m_pszSql = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};

// The current result row. A cell beyond the row's columns (a table of the
// other schema variant, or a damaged one) reads as NULL: 0 or an empty text.
class Row {
public:
    explicit Row(sqlite3_stmt* pStmt) : m_pStmt(pStmt), m_nCols(sqlite3_column_count(pStmt)) {}

    int Columns() const { return m_nCols; }
    int Type(int nCol) const;  // SQLITE_INTEGER, ...; SQLITE_NULL beyond the row
    const char* Text(int nCol) const;
    int64_t Int(int nCol) const;
    double Real(int nCol) const;  // 0 beyond the row

    int32_t I32(int nCol) const { return static_cast<int32_t>(Int(nCol)); }
    int16_t I16(int nCol) const { return static_cast<int16_t>(Int(nCol)); }
    uint16_t U16(int nCol) const { return static_cast<uint16_t>(Int(nCol)); }
    uint8_t U8(int nCol) const { return static_cast<uint8_t>(Int(nCol)); }

    void Name(int nCol, char* pDst, std::size_t nLen) const { CopyName(pDst, nLen, Text(nCol)); }

private:
    sqlite3_stmt* m_pStmt;
    int m_nCols;
};

// Runs a statement that gives no rows (any rows are stepped over). Returns
// SQLITE_OK or a primary error code.
int Exec(const char* pszSql, std::initializer_list<Param> params = {});

// Runs a query to its end and hands every row to onRow, which returns false
// to stop early (the caller then knows why). Returns the SQLite result code.
template <class OnRow>
int Query(const char* pszSql, std::initializer_list<Param> params, OnRow&& onRow)
{
    Statement stmt;
    int rc = stmt.Prepare(pszSql, params);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        if (!onRow(Row(stmt.Get()))) {
            return SQLITE_OK;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace db
