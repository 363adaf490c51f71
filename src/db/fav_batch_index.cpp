#include "db/fav_batch_index.h"

#include "db/db_globals.h"
#include "db/statement.h"

#include <sqlite3.h>

namespace {

struct IndexDef {
    const char* pszName;
    const char* pszCreate;
    const char* pszDrop;
};

// Names of our own: never one the receiver's tools use.
constexpr IndexDef kIndexes[] = {
        {"velmora_batch_favlist_ch",
         "CREATE INDEX velmora_batch_favlist_ch ON FAVListInfo (FAVGRP_ID, CH_ID)",
         "DROP INDEX IF EXISTS velmora_batch_favlist_ch"},
        {"velmora_batch_favlist_seq",
         "CREATE INDEX velmora_batch_favlist_seq ON FAVListInfo (favlist_seq)",
         "DROP INDEX IF EXISTS velmora_batch_favlist_seq"},
};

bool NameTaken(const char* pszName)
{
    int nRows = 0;
    const int rc = db::Query("SELECT 1 FROM sqlite_master WHERE name = ?", {db::Text(pszName)},
                             [&](const db::Row&) {
                                 ++nRows;
                                 return true;
                             });
    return rc != SQLITE_OK || nRows > 0;
}

}  // namespace

CFavBatchIndex::CFavBatchIndex()
{
    // Only inside a transaction: the indexes must never reach a commit.
    if (!g_db || sqlite3_get_autocommit(g_db) != 0)
        return;
    for (const IndexDef& def : kIndexes) {
        if (NameTaken(def.pszName) || db::Exec(def.pszCreate) != SQLITE_OK)
            break;
        ++m_nCreated;
    }
}

CFavBatchIndex::~CFavBatchIndex()
{
    Drop();
}

int CFavBatchIndex::Drop()
{
    int nResult = 0;
    while (m_nCreated > 0) {
        --m_nCreated;
        // After a rollback the index is gone already; IF EXISTS makes that
        // a no-op.
        const int rc = db::Exec(kIndexes[m_nCreated].pszDrop);
        if (rc != SQLITE_OK && nResult == 0)
            nResult = db::Failed(rc);
    }
    return nResult;
}
