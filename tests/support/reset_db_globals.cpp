#include "reset_db_globals.h"

#include "db/db_globals.h"
#include "db/statement_cache.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

void ResetDbGlobals()
{
    CloseTestDb();
    g_bModified = kStartModified;
    g_bChannelSdt = kStartChannelSdt;
    SetActiveTarget(kStartTarget.nTarget);
    g_nDevice = kStartDevice;
}

void SelectTestTarget(int nTarget)
{
    const TargetInfo& info = SetActiveTarget(nTarget);
    g_bChannelSdt = ChannelSdtForRevision(info.pszRevision);
}

void CloseTestDb()
{
    if (g_db) {
        DbReleaseStatements();
        // A statement still alive here would keep the connection (and its
        // file) open for the rest of the run: stop loudly instead.
        if (sqlite3_close(g_db) != SQLITE_OK) {
            std::fprintf(stderr, "CloseTestDb: %s\n", sqlite3_errmsg(g_db));
            std::abort();
        }
        g_db = nullptr;
    }
}
