/*
 * Opens a file read-only on a connection of its own, reads the schema_revision row from options,
 * and closes the file again. The result tells a found revision apart from a file that is not a
 * database and from a database without that row.
 */
#include "db/file_revision.h"

#include <sqlite3.h>

FileRevision ReadFileRevision(const std::string& strPath, std::string* pstrRevision)
{
    sqlite3* pDb = nullptr;
    // Read-only and without creating anything: the file is only looked at.
    if (sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails; closing it releases that handle,
        // and closing null is harmless.
        sqlite3_close(pDb);
        return FileRevision::NotDatabase;
    }
    FileRevision result = FileRevision::NoRevision;
    sqlite3_stmt* pStmt = nullptr;
    int rc = sqlite3_prepare_v2(pDb, "select value from options where name='schema_revision'", -1,
                                &pStmt, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_step(pStmt) == SQLITE_ROW) {
            const auto* psz = sqlite3_column_text(pStmt, 0);
            if (pstrRevision != nullptr)
                *pstrRevision = psz != nullptr ? reinterpret_cast<const char*>(psz) : "";
            result = FileRevision::Found;
        }
    } else if (sqlite3_errcode(pDb) == SQLITE_NOTADB || sqlite3_errcode(pDb) == SQLITE_CORRUPT) {
        result = FileRevision::NotDatabase;
    }
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return result;
}
