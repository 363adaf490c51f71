#include "reset_db_globals.h"

#include "db/db_globals.h"
#include "db/working_copy.h"

void ResetDbGlobals()
{
    CloseWorkingDb();
    g_bModified = 0;
    g_bChannelSdt = 1;
    g_nTarget = kTargetNone;
    g_pszExpectedRevision = kRevisionUnknown;
    g_nDevice = kDeviceNone;
}
