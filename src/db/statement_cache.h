#pragma once
// The statement layer keeps each statement it prepares on g_db for as long
// as that connection lives (a small cache keyed by the SQL text), instead of
// preparing and finalizing it on every call.
//
// The kept statements must go before their connection closes: SQLite will
// not close a connection that still has statements, and finalizing them
// behind the cache's back would leave it holding freed ones. The working
// copy's close (CloseWorkingDb, CWorkingCopy::Close) calls
// DbReleaseStatementsOf(connection) first; any other code that closes a
// connection the layer has used does the same.
//
// Opening another connection needs nothing: the cache notices that g_db
// changed and drops the old connection's statements before any is used.

struct sqlite3;

// Finalizes every statement kept for the connection the cache serves. Safe
// at any time, also with no connection; later statements are prepared
// afresh.
void DbReleaseStatements();
// The same, when the cache serves pDb (about to be closed); otherwise
// nothing happens.
void DbReleaseStatementsOf(sqlite3* pDb);
