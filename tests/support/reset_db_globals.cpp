#include "reset_db_globals.h"

#include "db/db_globals.h"

#include <sqlite3.h>

void ResetDbGlobals()
{
    if (g_db) {
        sqlite3_close(g_db);
        g_db = nullptr;
    }
    g_bModified = 0;
    g_bChannelSdt = 1;
    g_nTarget = kTargetNone;
    g_pszExpectedRevision = kRevisionUnknown;
    g_nDevice = kDeviceNone;
}
