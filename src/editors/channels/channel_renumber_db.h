#pragma once
// CChannelRenumberDb: the statement layer plus the one statement renumbering
// needs beyond it. Renumbering rewrites the listed channels only; channels
// with ids of 20000 and above are never listed and must stay in the file as
// they are, so the table is cleared below that bound instead of as a whole.

#include "db/channel_db.h"

class CChannelRenumberDb : public CChannelDb {
public:
    // "DELETE FROM ChannelInfo WHERE ch_id < 20000": 0 or the negated
    // SQLite result code. Run it inside the renumbering's transaction.
    int DeleteListedChannels();
};
