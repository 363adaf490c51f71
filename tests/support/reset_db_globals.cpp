#include "reset_db_globals.h"

#include "db/db_globals.h"

#include <sqlite3.h>

void ResetDbGlobals()
{
    if (g_db) {
        sqlite3_close(g_db);
        g_db = nullptr;
    }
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
