/*
 * Clears the channel table below id 20000 through the shared handle, logging and returning the
 * negated SQLite code on failure.
 */
#include "editors/channels/channel_renumber_db.h"

#include "db/db_diagnostics.h"
#include "db/db_globals.h"

#include <sqlite3.h>

int CChannelRenumberDb::DeleteListedChannels()
{
    const int rc = sqlite3_exec(g_db, "DELETE FROM ChannelInfo WHERE ch_id < 20000", nullptr,
                                nullptr, nullptr);
    if (rc == SQLITE_OK)
        return 0;
    DbDiagnostic("sqlite3 error : %d\n", rc);
    return -rc;
}
