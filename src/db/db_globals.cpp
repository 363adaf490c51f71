#include "db/db_globals.h"

sqlite3* g_db = nullptr;
int16_t g_bModified = 0;
int g_bChannelSdt = 1;
int g_nTarget = kTargetNone;
const char* g_pszExpectedRevision = kRevisionUnknown;
int g_nDevice = kDeviceNone;
