#pragma once
// CChannelDb: every SQL statement of the program. It holds no data and works
// on g_db; views and dialogs embed their own instance (m_db).
//
// Conventions: statements return 0 or the negated SQLite result code; list
// operations return the row count and hand over an array allocated with
// new[] (the caller delete[]s it; with no rows nothing is allocated and the
// out-pointer is left as it was; -7 when the array cannot be allocated);
// single-row reads return the rows found (0 or 1) and zero the record when
// there is none. Ids travel as 16-bit values.

#include "db/records.h"

#include <cstdint>
#include <functional>

class CChannelDb {
public:
    CChannelDb() = default;
    virtual ~CChannelDb();

    // Transactions and the schema check. Begin/Commit/Rollback write the bare
    // statements and do not nest; batches use RunTransaction or a
    // CDbTransaction (db/db_transaction.h), which do.
    int BeginTransaction();
    int CommitTransaction();
    int RollbackTransaction();  // "ROLLBACK"; for callers abandoning a batch
    // Runs a caller's batch in one CDbTransaction: between BEGIN and COMMIT,
    // or as a savepoint inside a transaction already open. False when the
    // scope cannot be opened (nothing run), or when the batch returns false
    // or the commit fails (then the batch's work is rolled back).
    bool RunTransaction(const std::function<bool()>& batch);
    int ReadSchemaRevision();  // 0 when the file's revision is the expected one

    // Satellites, transponders, LNB settings.
    int ListSatellites(SatRecord** ppList);
    int GetSatellite(uint16_t nSatId, SatRecord* pRec);
    int InsertSatellite(const SatRecord& rec);
    int UpdateSatellite(uint16_t nSatId, const SatRecord& rec);
    int NextSatelliteId();
    int NextSatelliteSeq();
    // The satellite with its transponders, LNB rows and channels (and theirs),
    // whole or not at all, in one CDbTransaction: on its own between BEGIN
    // and COMMIT, inside a caller's batch as part of it.
    int DeleteSatellite(uint16_t nSatId);
    int SwapSatelliteSeq(uint16_t nSeqA, uint16_t nSeqB);
    int ListTps(uint16_t nSatId, TpRecord** ppList);
    int GetTp(uint16_t nNitId, TpRecord* pRec);
    int GetTpTuning(uint16_t nNitId, TpRecord* pRec);
    int NextTpId();
    int UpdateTp(uint16_t nNitId, const TpRecord& rec);
    int InsertTp(TpRecord* pRec);
    int DeleteTp(uint16_t nNitId);  // with its channels; transactions as DeleteSatellite
    int ListLnbs(uint16_t nTunerId, LnbRecord** ppList);
    int DeleteAllLnbs();
    int InsertLnb(const LnbRecord& rec);

    // Channels and providers.
    int ListChannels(ChannelRecord** ppList);
    int GetChannel(uint16_t nChId, ChannelRecord* pRec);
    int UpdateChannel(uint16_t nChId, const ChannelRecord& rec);
    int InsertChannel(const ChannelRecord& rec);
    int NextChannelId();
    int DeleteAllChannels();
    // "DELETE FROM ChannelInfo WHERE ch_id < 20000": every listed channel
    // goes, channels above the listing bound stay. For renumbering, which
    // writes the listed channels back; run it inside the same transaction.
    int DeleteListedChannels();
    int DeleteChannel(uint16_t nChId);
    // Deletes a selection of channels with everything DeleteChannel removes
    // for each (their schedule, scrambling and favourite rows), whole or not
    // at all, in one CDbTransaction, set-based: the ids go into a temporary
    // table and each table is cleared with one statement. Ids that name no
    // channel, and repeated ids, are harmless. 0, or the negated code of the
    // failing statement (nothing deleted then).
    int DeleteChannels(const uint16_t* pChIds, int nCount);
    // Renumbering's write: the listed channels (ids below 20000) are replaced
    // by pRecords, inserted in the order given, in one CDbTransaction;
    // channels above the listing bound stay. 0, or the negated code of the
    // failing statement (then nothing has changed).
    int RewriteListedChannels(const ChannelRecord* pRecords, int nCount);
    // Renumbering, set-based: the listed channels (ids below 20000) are
    // written again, inserted in the order of pChIds and numbered 1, 2, 3,
    // ... in that order, every other column as the file holds it (nothing
    // passes through a record, so no name is cut and no value narrowed).
    // pChIds must name every listed channel exactly once; otherwise nothing
    // changes and kRenumberMismatch is returned. One CDbTransaction; channels
    // above the listing bound stay. 0, kRenumberMismatch, or the negated
    // code of the failing statement (then nothing has changed).
    static constexpr int kRenumberMismatch = -1000;
    int RenumberListedChannels(const uint16_t* pChIds, int nCount);

    // The channel list's rows in one read: ListChannels' channels in the same
    // order, each with what its row shows from SATInfo, NITInfo and SDTInfo
    // (see ChannelRowRecord), exactly as GetSatellite, GetTpTuning and
    // GetProvider would give them for that channel, but with those tables
    // read once per call instead of three statements per row.
    // For the record list (CRecordListCtrl): fill the channel list from
    // this rather than from ListChannels plus per-row look-ups; the
    // Satellite column is sat_name, Frequency frequency / 1000, Symbolrate
    // symbol_rate, Pol pol != 0 ? "H" : "V", Provider provider_name.
    // Conventions as ListChannels: the row count, a new[] array the caller
    // delete[]s (nothing allocated and *ppList untouched with no rows),
    // negative on failure, -7 without memory.
    int ListChannelRows(ChannelRowRecord** ppList);
    // The same row for one channel record (after an edit or an insert), by
    // GetSatellite, GetTpTuning and GetProvider. Returns 0, or the first
    // negative result of those reads (the row is complete either way, with
    // an empty or zero part where a read failed).
    int GetChannelRow(const ChannelRecord& rec, ChannelRowRecord* pRow);
    int InsertProvider(const ProviderRecord& rec);
    int FindProvider(const char* pszName, ProviderRecord* pRec);
    int GetProvider(uint16_t nSdtId, ProviderRecord* pRec);
    int NextProviderId();

    // Favourites and options.
    int ListFavGroups(FavGroupRecord** ppList);
    int InsertFavGroup(const char* pszName);
    int RenameFavGroup(const char* pszName, uint16_t nGrpId);
    int DeleteFavGroup(uint16_t nGrpId);
    int SwapFavGroupSeq(uint16_t nGrpIdA, uint16_t nGrpIdB);
    int ListFavList(uint16_t nGrpId, FavListRecord** ppList);
    int AddToFavList(uint16_t nChId, uint16_t nGrpId);
    int FindFavListEntry(uint16_t nChId, uint16_t nGrpId);
    int DeleteFavListEntry(uint16_t nGrpId, uint16_t nListId);
    int SwapFavListSeq(uint16_t nListIdA, uint16_t nListIdB);
    int RenameFavListChannel(uint16_t nChId, const char* pszName);
    int GetOptions(OptionRecord* pRec, uint16_t nOptionId);
    int SaveOptions(const OptionRecord& rec);
    int ResetOptions(OptionRecord* pRec = nullptr);
};
