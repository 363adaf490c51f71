#pragma once
// The statement layer keeps each statement it prepares on g_db for as long
// as that connection lives (a small cache keyed by the SQL text), instead of
// preparing and finalizing it on every call.
//
// SQLite will not close a connection that still has statements
// (sqlite3_close answers SQLITE_BUSY and leaves it open), so whoever closes
// g_db calls DbReleaseStatements() first:
//
//     DbReleaseStatements();
//     sqlite3_close(g_db);
//     g_db = nullptr;
//
// Opening another connection needs nothing: the cache notices that g_db
// changed and drops the old connection's statements before any is used.

// Finalizes every statement kept for g_db. Safe at any time, also with no
// connection; later statements are prepared afresh.
void DbReleaseStatements();
