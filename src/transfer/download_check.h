#pragma once
// Whether a file is fit to be sent to the receiver as its database: an
// SQLite database whose stored schema revision is the one the active target
// expects. The Download dialog and velmora-transfer refuse anything else
// (velmora-transfer --force sends it anyway).

#include <string>

// True when strPath holds a database with the revision pszExpected (any of
// the three targets' revisions when pszExpected is null). Otherwise false
// with *pstrWhy saying what is wrong, for the user.
bool IsDownloadableDatabase(const std::string& strPath, const char* pszExpected,
                            std::string* pstrWhy);
