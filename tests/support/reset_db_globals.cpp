/*
 * Closes the working database and restores the globals to their start constants. SelectTestTarget
 * derives the channel variant from the target's revision.
 */
#include "reset_db_globals.h"

#include "db/db_globals.h"
#include "db/working_copy.h"

void ResetDbGlobals()
{
    CloseWorkingDb();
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
