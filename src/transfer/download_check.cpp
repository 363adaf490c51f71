/*
 * Classifies a file by what ReadFileRevision finds and turns each refusal into a sentence naming
 * the file; that sentence is written only when pstrWhy is given.
 */
#include "transfer/download_check.h"

#include "db/db_globals.h"
#include "db/file_revision.h"

bool IsDownloadableDatabase(const std::string& strPath, const char* pszExpected,
                            std::string* pstrWhy)
{
    std::string strRevision;
    std::string strWhy;
    switch (ReadFileRevision(strPath, &strRevision)) {
    case FileRevision::NotDatabase:
        strWhy = strPath + " is not a receiver database (not an SQLite database).";
        break;
    case FileRevision::NoRevision:
        strWhy = strPath + " is not a receiver database (it has no schema revision).";
        break;
    case FileRevision::Found:
        if (pszExpected != nullptr) {
            // An exact string compare, so a revision that differs in case or spacing is refused.
            if (strRevision == pszExpected)
                return true;
            strWhy = strPath + " is a database of revision \"" + strRevision +
                     "\"; the active target expects \"" + pszExpected + "\".";
        } else {
            // With no expected revision, the revision of any real target (kTargetNone skipped) is
            // accepted, and the first match returns true.
            for (const TargetInfo& info : kTargets)
                if (info.nTarget != kTargetNone && strRevision == info.pszRevision)
                    return true;
            strWhy = strPath + " is a database of revision \"" + strRevision +
                     "\", which no receiver model uses.";
        }
        break;
    }
    if (pstrWhy != nullptr)
        *pstrWhy = strWhy;
    return false;
}
