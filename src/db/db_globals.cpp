/*
 * Defines the process-wide database state with its start values. Also defines the look-ups that
 * map target numbers and stored revision texts onto rows of kTargets.
 */
#include "db/db_globals.h"

#include <cstring>

sqlite3* g_db = nullptr;
int16_t g_bModified = kStartModified;
int g_bChannelSdt = kStartChannelSdt;
int g_nTarget = kStartTarget.nTarget;
const char* g_pszExpectedRevision = kStartTarget.pszRevision;
int g_nDevice = kStartDevice;

const TargetInfo& SetActiveTarget(int nTarget)
{
    const TargetInfo& info = TargetInfoOf(nTarget);
    g_nTarget = info.nTarget;
    g_pszExpectedRevision = info.pszRevision;
    return info;
}

int TargetOfRevision(const char* pszRevision)
{
    for (const TargetInfo& info : kTargets) {
        // The kTargetNone row is skipped so that its placeholder text never identifies a target; a
        // null text matches nothing.
        if (info.nTarget != kTargetNone && pszRevision != nullptr &&
            std::strcmp(pszRevision, info.pszRevision) == 0) {
            return info.nTarget;
        }
    }
    return kTargetNone;
}

int ChannelSdtForRevision(const char* pszRevision)
{
    for (const TargetInfo& info : kTargets) {
        // Only a row with 19 channel columns gives 0. For example, the Veyra300 revision gives 0,
        // while the Corvid200 revision or an unmatched text gives 1.
        if (info.nChannelColumns == 19 && pszRevision != nullptr &&
            std::strcmp(pszRevision, info.pszRevision) == 0) {
            return 0;
        }
    }
    return 1;
}
