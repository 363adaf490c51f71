#pragma once
// The schema revision stored in a database file that is not open: a quick,
// read-only look, for checking a file before it is sent to a receiver.

#include <string>

enum class FileRevision {
    Found,        // *pstrRevision holds options.schema_revision
    NotDatabase,  // not an SQLite database (or unreadable as one)
    NoRevision,   // a database without an options table or revision row
};

FileRevision ReadFileRevision(const std::string& strPath, std::string* pstrRevision);
