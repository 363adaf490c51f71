/*
 * Reads and writes a receiver's channel database through SQLite for the editor: satellites,
 * transponders, LNB slots, channels, providers, favourite groups and lists, and options, all built
 * on the Exec and Query helpers and the global connection g_db. Single reads fill a caller's
 * record column by column, and a missing row leaves it zeroed. List reads gather records with
 * RecordArray into one array the caller frees with delete[], and return the count or a negated
 * SQLite code. Cascading deletions and whole-list rewrites open their own CDbTransaction and call
 * Commit only after every step succeeded; any early return skips it. The statements chosen depend
 * on g_nTarget (option column count) and g_bChannelSdt (whether channels carry SDT_ID).
 */
#include "db/channel_db.h"

#include "db/db_diagnostics.h"
#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "db/record_allocator.h"
#include "db/statement.h"
#include "db/undo_log.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using db::Exec;
using db::Failed;
using db::Field;
using db::Int;
using db::Param;
using db::Query;
using db::Row;
using db::Text;

// A result code when a row the operation needs is not there.
constexpr int kNoRowCode = SQLITE_NOTFOUND;

// The option table of the active target has the two wide columns.
bool WideOptions()
{
    // 26 columns is the wide layout. Any other count selects the narrow statements in GetOptions
    // and SaveOptions, including the 24 columns ReadCommonOptions fills.
    return TargetInfoOf(g_nTarget).nOptionColumns == 26;
}

// Runs a query whose first cell is a number (an id allocation or a single
// value). *pnValue is set only when a row came back; *pbFound tells whether.
int QueryNumber(const char* pszSql, std::initializer_list<Param> params, int64_t* pnValue,
                bool* pbFound)
{
    *pbFound = false;
    // Only the first row's cell is kept; later rows are read and ignored. Because *pbFound was
    // cleared first, a query that returns no rows reports "not found" and leaves *pnValue as it
    // was.
    return Query(pszSql, params, [&](const Row& row) {
        if (!*pbFound) {
            *pnValue = row.Int(0);
            *pbFound = true;
        }
        return true;
    });
}

// Collects records for a list read in blocks and hands them over as one
// array allocated with new[] (the caller releases it with delete[]). Growing
// block by block touches and copies each record at most once, however long
// the list; a list whose length is known beforehand (Reserve) fills one
// block that is handed over as it is. An allocation that fails is
// remembered, never thrown. Every allocation goes through RecordAllocator.
template <class T>
class RecordArray {
public:
    RecordArray() = default;
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    // Frees every block still listed. A block that Release handed over whole was removed from
    // m_blocks first, so the caller's array is never freed here.
    ~RecordArray()
    {
        for (const Block& block : m_blocks) {
            delete[] block.pItems;
        }
    }

    // Room for nCount records in one block, when there are no records yet.
    // False (with Failed() set) when it cannot be allocated.
    bool Reserve(int nCount) { return !m_blocks.empty() || nCount <= 0 || AddBlock(nCount); }

    // A zeroed record to fill, or null when memory ran out.
    T* Add()
    {
        // A new block is needed when none exists or the last one is full. A block from Reserve is
        // filled before any kBlock-sized block follows. Example: 300 Adds without Reserve give two
        // blocks of 256, the second holding 44.
        if ((m_blocks.empty() || m_blocks.back().nUsed == m_blocks.back().nSize) &&
            !AddBlock(kBlock)) {
            return nullptr;
        }
        Block& block = m_blocks.back();
        T* pItem = &block.pItems[block.nUsed++];
        ++m_nCount;
        // Zeroing gives every field the fill leaves out a zero, such as the columns ListSatellites
        // does not read. T must be a plain record that memset may clear.
        std::memset(static_cast<void*>(pItem), 0, sizeof(T));
        return pItem;
    }

    bool Failed() const { return m_bFailed; }
    int Count() const { return m_nCount; }

    // The records as one array of at least Count() records, or null (with
    // Failed() set) when it cannot be allocated; null without records.
    T* Release()
    {
        // With no records, nothing is handed over, so ListQuery leaves the caller's pointer as it
        // was.
        if (m_nCount == 0) {
            return nullptr;
        }
        // One block that is at least half full goes as it is.
        if (m_blocks.size() == 1 && m_nCount >= m_blocks[0].nSize / 2) {
            // Example: 200 records in one 256-slot block (200 >= 128) go as they are, with 56
            // spare slots. 100 records in it are copied into an array of 100.
            T* pItems = m_blocks[0].pItems;
            // Clearing the list hands ownership to the caller, so the destructor will not free
            // this block.
            m_blocks.clear();
            return pItems;
        }
        // The copy path leaves the blocks in m_blocks for the destructor to free. m_nCount stays
        // set, so Count() still answers after Release, as DeleteSatellite and ListQuery rely on.
        T* pItems = RecordAllocator<T>::pfnNew(static_cast<std::size_t>(m_nCount));
        if (pItems == nullptr) {
            m_bFailed = true;
            return nullptr;
        }
        T* pNext = pItems;
        for (const Block& block : m_blocks) {
            // Blocks are copied in creation order, each only up to nUsed, so the array keeps the
            // order of the Add calls.
            std::memcpy(static_cast<void*>(pNext), block.pItems,
                        sizeof(T) * static_cast<std::size_t>(block.nUsed));
            pNext += block.nUsed;
        }
        return pItems;
    }

private:
    // Small enough to come from the ordinary heap, large enough that the
    // block list stays short.
    static constexpr int kBlock = 256;

    // One allocation of nSize slots, of which Add has handed out the first nUsed.
    struct Block {
        T* pItems;
        int nSize;
        int nUsed;
    };

    bool AddBlock(int nSize)
    {
        // Refuses a block that would let the record count pass INT_MAX, because Count() and the
        // list functions return an int.
        if (m_nCount > INT_MAX - nSize) {
            m_bFailed = true;
            return false;
        }
        T* pItems = RecordAllocator<T>::pfnNew(static_cast<std::size_t>(nSize));
        if (pItems == nullptr) {
            m_bFailed = true;
            return false;
        }
        // If the vector cannot grow, the block just allocated is freed here, since no Block would
        // own it.
        try {
            m_blocks.push_back(Block{pItems, nSize, 0});
        } catch (const std::bad_alloc&) {
            delete[] pItems;
            m_bFailed = true;
            return false;
        }
        return true;
    }

    // Blocks in creation order; only the last one receives new records.
    std::vector<Block> m_blocks;
    // Records added across all blocks.
    int m_nCount = 0;
    // Set by any failed allocation and never cleared. Callers test it after the query rather than
    // catching an exception.
    bool m_bFailed = false;
};

// Runs a list query: one record per row, filled by fill(row, record).
// Hands the array over only when rows came back. bDiagnose is false for the
// one list read that stays silent.
template <class T, class Fill>
int ListQuery(const char* pszSql, std::initializer_list<Param> params, T** ppList, Fill&& fill,
              bool bDiagnose = true, int nExpected = 0)
{
    // nExpected is 0 unless the caller counted the rows first; a positive count reserves one block
    // of exactly that size.
    RecordArray<T> items;
    int rc = items.Reserve(nExpected) ? SQLITE_OK : SQLITE_NOMEM;
    if (rc == SQLITE_OK) {
        rc = Query(pszSql, params, [&](const Row& row) {
            T* pItem = items.Add();
            // Returning false when memory ran out stops the row loop. The failure is then read
            // from items.Failed().
            if (pItem == nullptr) {
                return false;
            }
            fill(row, pItem);
            return true;
        });
    }
    T* pList = nullptr;
    // After a query error or a failed allocation, Release is not called, so the rows gathered so
    // far are freed with items.
    if (!items.Failed() && rc == SQLITE_OK) {
        pList = items.Release();
    }
    // A memory failure is reported as -SQLITE_NOMEM, whatever code the query itself returned.
    if (items.Failed()) {
        if (bDiagnose) {
            DbDiagnostic("no memory.\n");
        }
        return -SQLITE_NOMEM;
    }
    // With bDiagnose false, the negated code is returned without going through Failed.
    if (rc != SQLITE_OK) {
        return bDiagnose ? Failed(rc) : -rc;
    }
    // *ppList is written only when there are rows. Zero rows return 0 and keep the caller's
    // pointer.
    if (pList != nullptr) {
        *ppList = pList;
    }
    // Returns the number of rows, not the allocated size; the size is larger when a half-full
    // single block went over as it was.
    return items.Count();
}

// Runs a single-row read: the first row fills a fresh record that replaces
// the caller's; no row zeroes the caller's record. Returns the number of rows
// (the SQLite code in *pRc).
template <class T, class Fill>
int SingleQuery(const char* pszSql, std::initializer_list<Param> params, T* pRec, Fill&& fill,
                int* pRc)
{
    // A local record that starts zeroed. The caller's record is not touched until the query
    // succeeds, so on an error it keeps its contents.
    T rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    int nRows = 0;
    *pRc = Query(pszSql, params, [&](const Row& row) {
        // Only the first row is read, but every row is counted, so FindProvider can report
        // duplicate names.
        if (nRows++ == 0) {
            fill(row, &rec);
        }
        return true;
    });
    // On success with no rows, the caller's record becomes all zeros.
    if (*pRc == SQLITE_OK) {
        *pRec = rec;
    }
    return nRows;
}

// Record fillers, one field per column in column order.

void ReadSatellite(const Row& row, SatRecord* p)
{
    // Columns 0 to 7 in SATInfo's order, the same order InsertSatellite binds them.
    p->SAT_ID = row.I32(0);
    row.Name(1, p->Name, kNameLen);
    p->posi_index = row.I32(2);
    p->posi_index_org = row.I32(3);
    p->SAT_seq = row.I32(4);
    p->position = row.I32(5);
    p->position_org = row.I32(6);
    p->added = row.I32(7);
}

// The ten NITInfo columns, in the order InsertTp writes them.
void ReadTp(const Row& row, TpRecord* p)
{
    p->NIT_ID = row.I32(0);
    p->SAT_ID = row.I32(1);
    p->symbol_rate = row.I32(2);
    p->frequency = row.I32(3);
    p->fec = row.I32(4);
    p->pol = row.I32(5);
    p->drift = row.I32(6);
    p->ts_id = row.I32(7);
    p->network_id = row.I32(8);
    p->package_id = row.I32(9);
}

// Columns 0 to 18 in ChannelInfo's order, as InsertChannel binds them.
void ReadChannel(const Row& row, ChannelRecord* p)
{
    p->ch_id = row.I32(0);
    p->ch_seq = row.I32(1);
    row.Name(2, p->name, kNameLen);
    p->nit_id = row.I32(3);
    p->pg_id = row.I32(4);
    p->sat_id = row.I32(5);
    p->cas_type = row.I32(6);
    p->media_mode = row.I32(7);
    p->video_pid = row.I32(8);
    p->audio_pid = row.I32(9);
    p->pcr_pid = row.I32(10);
    p->pmt_pid = row.I32(11);
    p->pch_id = row.I32(12);
    p->tuner_id = row.I16(13);
    p->audio_mode = row.I16(14);
    p->lock = row.I32(15);
    p->hide = row.I32(16);
    p->day = row.I32(17);
    p->ch_order = row.I32(18);
    // Column 19 is read only when channels carry SDT_ID. Otherwise the provider id is 0, so
    // provider 0 is what GetChannelRow and ListChannelRows look up.
    p->SDT_ID = g_bChannelSdt ? row.I32(19) : 0;
}

// The eleven LNBInfo columns, in InsertLnb's order.
void ReadLnb(const Row& row, LnbRecord* p)
{
    p->Tuner_ID = row.U8(0);
    p->connection = row.U8(1);
    p->SAT_ID = row.U16(2);
    p->lo_freq = row.U16(3);
    p->lo_freq_high = row.U16(4);
    p->lnb_type = row.U8(5);
    p->motor_diseqc = row.U8(6);
    p->diseqc10 = row.U8(7);
    p->diseqc11 = row.U8(8);
    p->tone22k = row.U8(9);
    p->tp_nit_id = row.U16(10);
    // valid is not a column. Every slot read from LNBInfo is marked valid.
    p->valid = 1;
}

void ReadProvider(const Row& row, ProviderRecord* p)
{
    p->SDT_ID = row.I32(0);
    row.Name(1, p->provider_name, kProviderNameLen);
}

// The 24 columns both option variants share.
void ReadCommonOptions(const Row& row, OptionRecord* p)
{
    // Columns 24 and 25 of a wide row are read by GetOptions itself, and only for a wide target.
    p->option_id = row.U16(0);
    p->aspect_ratio = row.U16(1);
    p->banner_timeout = row.U16(2);
    p->col3 = row.U16(3);
    p->system_lock = row.U16(4);
    p->channel_lock = row.U16(5);
    p->maturity = row.U16(6);
    p->hide_channel = row.U16(7);
    row.Name(8, p->text8, kOptionTextLen);
    p->col9 = row.U16(9);
    p->col10 = row.U16(10);
    p->menu_language = row.U16(11);
    p->audio_language = row.U16(12);
    p->subtitle = row.U16(13);
    p->col14 = row.I16(14);
    p->col15 = row.U16(15);
    p->col16 = row.U16(16);
    p->subtitle_language = row.U16(17);
    p->col18 = row.I32(18);
    p->col19 = row.I32(19);
    p->col20 = row.U16(20);
    p->timeshift = row.U16(21);
    p->col22 = row.U16(22);
    p->banner_type = row.U16(23);
}

// For the cascades of deleting a satellite or a transponder: collects the ids
// of the channels a query finds for nId (CH_ID in the first column), as the
// 16-bit values channel deletion takes. Returns the SQLite result code; a
// failed allocation shows in ids.Failed().
int FindChannelIds(const char* pszSql, uint16_t nId, RecordArray<uint16_t>& ids)
{
    // Each found id takes one slot. A failed Add stops the query, so the caller checks
    // ids.Failed() before the returned code.
    return Query(pszSql, {Int(nId)}, [&](const Row& row) {
        uint16_t* pId = ids.Add();
        if (pId == nullptr) {
            return false;
        }
        *pId = static_cast<uint16_t>(row.I32(0));
        return true;
    });
}

// Deletes channels the way DeleteChannel does, for many ids at once: the ids
// go into a temporary table of the connection (never into the user's file,
// whose schema is the receiver's), then each table loses its rows of those
// channels in one statement, in DeleteChannel's order. The caller holds the
// transaction. 0, or the negated code of the first failing statement.
int DeleteChannelSet(const uint16_t* pIds, int nCount)
{
    // The temp table outlives this call on the connection. It is created once, then emptied before
    // use in case an earlier call stopped before clearing it.
    int rc = Exec("CREATE TEMP TABLE IF NOT EXISTS velmora_selection (ch_id INTEGER PRIMARY KEY)");
    if (rc == SQLITE_OK) {
        rc = Exec("DELETE FROM temp.velmora_selection");
    }
    for (int i = 0; i < nCount && rc == SQLITE_OK; ++i) {
        // OR IGNORE lets a duplicate id in pIds through harmlessly; the primary key keeps one row
        // per channel.
        rc = Exec("INSERT OR IGNORE INTO temp.velmora_selection VALUES (?)", {Int(pIds[i])});
    }
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    // Same tables, in the same order, as DeleteChannel. The last statement empties the selection,
    // so no ids remain for the next caller.
    static const char* const kDeletes[] = {
            "DELETE FROM ChannelInfo WHERE ch_id IN (SELECT ch_id FROM temp.velmora_selection)",
            "DELETE FROM ScheduleInfo WHERE ch_id IN (SELECT ch_id FROM temp.velmora_selection)",
            "DELETE FROM ScrambleInfo WHERE ch_id IN (SELECT ch_id FROM temp.velmora_selection)",
            "DELETE FROM FAVListInfo WHERE ch_id IN (SELECT ch_id FROM temp.velmora_selection)",
            "DELETE FROM temp.velmora_selection",
    };
    // A failing statement ends the loop with earlier tables already changed. Undoing them is left
    // to the caller's transaction.
    for (const char* pszSql : kDeletes) {
        rc = Exec(pszSql);
        if (rc != SQLITE_OK) {
            return Failed(rc);
        }
    }
    return 0;
}

// What a channel row shows from the tables a channel names, read once per
// fill: for each 16-bit id, the first row with that id, which is the row a
// look-up "WHERE id = ?" on that id finds.
template <class T>
class IdMap {
public:
    // One index slot per possible 16-bit id, all -1, so Find is a direct array read. Each map
    // costs 65536 ints whatever the table's size.
    IdMap() : m_index(kIds, -1) {}

    // Runs pszSql (the id in its first column) and keeps fill(row, &value)
    // for each id's first row. Ids outside 0..65535 cannot be asked for and
    // are skipped. The SQLite result code; the map stays empty on failure.
    template <class Fill>
    int Read(const char* pszSql, Fill&& fill)
    {
        int rc = Query(pszSql, {}, [&](const Row& row) {
            int64_t nId = 0;
            // An id already present keeps its first row. Later rows with that id are skipped
            // without calling fill.
            if (KeyOf(row, &nId) && m_index[static_cast<std::size_t>(nId)] < 0) {
                T value{};
                fill(row, &value);
                // Values are appended densely and the index records their positions, so m_values
                // grows only with distinct ids.
                m_index[static_cast<std::size_t>(nId)] = static_cast<int32_t>(m_values.size());
                m_values.push_back(value);
            }
            return true;
        });
        // On failure both parts are reset, so Find answers null for every id and the rows keep
        // their empty fields.
        if (rc != SQLITE_OK) {
            m_values.clear();
            std::fill(m_index.begin(), m_index.end(), -1);
        }
        return rc;
    }

    const T* Find(uint16_t nId) const
    {
        // nId is 16 bits wide, so it always falls inside the 65536 index slots.
        int32_t nIndex = m_index[nId];
        return nIndex < 0 ? nullptr : &m_values[static_cast<std::size_t>(nIndex)];
    }

private:
    static constexpr std::size_t kIds = 65536;

    // The id a cell stands for when compared with an integer parameter: an
    // integer, or a real that is a whole number. Texts, blobs and NULL are
    // never equal to one in the receiver's integer columns.
    static bool KeyOf(const Row& row, int64_t* pnId)
    {
        // Example: INTEGER 42 gives 42, and REAL 42.0 gives 42. REAL 42.5, -1.0 or 70000.0 give no
        // id, and neither does NaN, because it fails d >= 0. The text '42' gives none either.
        int64_t nId = 0;
        if (row.Type(0) == SQLITE_INTEGER) {
            nId = row.Int(0);
        } else if (row.Type(0) == SQLITE_FLOAT) {
            double d = row.Real(0);
            // The range test comes before the cast, so the conversion to int64_t only sees values
            // that fit.
            if (!(d >= 0 && d < static_cast<double>(kIds)) ||
                d != static_cast<double>(static_cast<int64_t>(d))) {
                return false;
            }
            nId = static_cast<int64_t>(d);
        } else {
            return false;
        }
        // Integers still need this check, for ids such as 65536 or -3.
        if (nId < 0 || nId >= static_cast<int64_t>(kIds)) {
            return false;
        }
        *pnId = nId;
        return true;
    }

    // Indexed by id: the position in m_values, or -1 when that id has no row.
    std::vector<int32_t> m_index;  // by id: position in m_values, -1 for none
    std::vector<T> m_values;
};

// Just the name, the only part of SATInfo that a channel row shows.
struct SatName {
    char name[kNameLen];
};

// The three NITInfo fields that ListChannelRows copies into each row.
struct Tuning {
    int32_t symbol_rate;
    int32_t frequency;
    int32_t pol;
};

// The provider name, SDTInfo's second column.
struct ProviderName {
    char name[kProviderNameLen];
};

}  // namespace

CChannelDb::~CChannelDb() = default;

// --- Transactions and the schema check ------------------------------------

int CChannelDb::BeginTransaction()
{
    // Returns 0 or Failed(rc), the convention most writers in this file follow.
    int rc = Exec("BEGIN");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::CommitTransaction()
{
    int rc = Exec("COMMIT");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::RollbackTransaction()
{
    int rc = Exec("ROLLBACK");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// batch runs inside the transaction. When batch returns false, Commit is never called and false is
// returned; a failed Commit also returns false.
bool CChannelDb::RunTransaction(const std::function<bool()>& batch)
{
    CDbTransaction txn;
    // A transaction that could not start means batch never runs.
    if (txn.Result() != 0) {
        return false;
    }
    return batch() && txn.Commit() == 0;
}

// Returns 0 when the stored revision equals g_pszExpectedRevision. Returns 1 when the query fails
// or does not yield exactly one row of one column. Otherwise returns the sign of strcmp: stored
// "a" against expected "b" gives -1.
int CChannelDb::ReadSchemaRevision()
{
    int nRows = 0;
    int nCols = 0;
    std::string strStored;
    int rc = Query("select value from options where name='schema_revision'", {},
                   [&](const Row& row) {
                       // Only the first row is kept, but every row is counted, so the one-row
                       // check below sees duplicates.
                       if (nRows++ == 0) {
                           nCols = row.Columns();
                           const char* psz = row.Text(0);
                           // A NULL value is read as an empty text and compared like any other.
                           strStored = psz != nullptr ? psz : "";
                       }
                       return true;
                   });
    if (rc != SQLITE_OK) {
        DbDiagnostic("sqlite3 error : %d\n", rc);
        return 1;
    }
    if (nRows != 1 || nCols != 1) {
        DbDiagnostic("unexpected row., col. number.(%d,%d)\n", nRows, nCols);
        return 1;
    }
    // A null expectation compares as an empty text.
    const char* pszExpected = g_pszExpectedRevision != nullptr ? g_pszExpectedRevision : "";
    int nCmp = std::strcmp(strStored.c_str(), pszExpected);
    if (nCmp == 0) {
        return 0;
    }
    DbDiagnostic("\"%s\" is not mine.\n", strStored.c_str());
    DbDiagnostic("expecting \"%s\".\n", pszExpected);
    return nCmp < 0 ? -1 : 1;
}

// --- Satellites ----------------------------------------------------------

int CChannelDb::ListSatellites(SatRecord** ppList)
{
    // Reads only four columns, in SAT_seq order; the other fields of each record stay zero from
    // Add.
    return ListQuery("SELECT SAT_ID, Name, position, SAT_seq FROM SATInfo ORDER BY SAT_seq", {},
                     ppList, [](const Row& row, SatRecord* p) {
                         p->SAT_ID = row.I32(0);
                         row.Name(1, p->Name, kNameLen);
                         p->position = row.I32(2);
                         p->SAT_seq = row.I32(3);
                     });
}

// Returns 1 with the row, or 0 with a zeroed record when no satellite has that id; on error,
// returns what Failed gives.
int CChannelDb::GetSatellite(uint16_t nSatId, SatRecord* pRec)
{
    int rc = SQLITE_OK;
    int nRows = SingleQuery("SELECT * FROM SATInfo WHERE SAT_ID = ?", {Int(nSatId)}, pRec,
                            ReadSatellite, &rc);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return nRows > 0 ? 1 : 0;
}

int CChannelDb::InsertSatellite(const SatRecord& rec)
{
    // Binds all eight columns in table order. SAT_ID comes from the caller; NextSatelliteId gives
    // one past the largest id in use.
    int rc = Exec("INSERT INTO SATInfo  values( ?, ?, ?, ?, ?, ?, ?, ?)",
                  {Int(rec.SAT_ID), Field(rec.Name, kNameLen), Int(rec.posi_index),
                   Int(rec.posi_index_org), Int(rec.SAT_seq), Int(rec.position),
                   Int(rec.position_org), Int(rec.added)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::UpdateSatellite(uint16_t nSatId, const SatRecord& rec)
{
    // Rewrites every column but SAT_ID from rec. nSatId picks the row, so rec.SAT_ID is not used.
    int rc = Exec("update satinfo set Name = ?, posi_index = ?, posi_index_org = ?, SAT_seq = ?, "
                  "position = ?, position_org = ?, added = ? where sat_id = ?",
                  {Field(rec.Name, kNameLen), Int(rec.posi_index), Int(rec.posi_index_org),
                   Int(rec.SAT_seq), Int(rec.position), Int(rec.position_org), Int(rec.added),
                   Int(nSatId)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::NextSatelliteId()
{
    int64_t nId = 0;
    bool bFound = false;
    // coalesce makes an empty table give 1. Example: ids 1, 4 and 7 give 8; gaps are never reused.
    int rc = QueryNumber("SELECT coalesce(max(SAT_ID),0) + 1 FROM SATInfo", {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return bFound ? static_cast<int32_t>(nId) : 0;
}

int CChannelDb::NextSatelliteSeq()
{
    int64_t nSeq = 0;
    bool bFound = false;
    // The same rule for the display order: one past the largest SAT_seq, so a new satellite sorts
    // last in ListSatellites.
    int rc = QueryNumber("SELECT coalesce(max(SAT_seq),0) + 1 FROM SATInfo", {}, &nSeq, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return bFound ? static_cast<int32_t>(nSeq) : 0;
}

int CChannelDb::DeleteSatellite(uint16_t nSatId)
{
    // Without a transaction of its own (or a savepoint in the caller's) the
    // cascade could not be undone.
    CDbTransaction txn;
    // A transaction that could not start returns its own result before anything is deleted.
    if (txn.Result() != 0) {
        return txn.Result();
    }
    // The satellite, its transponders and its LNB slots go first, each matched by SAT_ID. Every
    // early return below skips Commit.
    static const char* const kDeletes[] = {
            "Delete FROM SATInfo WHERE SAT_ID = ?",
            "DELETE FROM NITInfo WHERE SAT_ID = ?",
            "DELETE FROM LNBInfo WHERE SAT_ID = ?",
    };
    for (const char* pszSql : kDeletes) {
        int rc = Exec(pszSql, {Int(nSatId)});
        if (rc != SQLITE_OK) {
            return Failed(rc);
        }
    }
    RecordArray<uint16_t> channels;
    // Channels are found by their own SAT_ID column, not through the transponders deleted above,
    // so a channel is found even though its transponder is already gone.
    int rc = FindChannelIds("SELECT CH_ID FROM ChannelInfo WHERE SAT_ID = ?", nSatId, channels);
    // Memory is checked before rc, because a failed Add is what stopped the query.
    if (channels.Failed()) {
        DbDiagnostic("no memory.\n");
        return -SQLITE_NOMEM;
    }
    if (rc != SQLITE_OK) {
        // The satellite's channels cannot be found: keep the satellite rather
        // than leave channels that point at nothing.
        return Failed(rc);
    }
    // unique_ptr<uint16_t[]> frees with delete[], matching how RecordArray hands the array over.
    // With no channels Release gives null, and DeleteChannelSet then only clears its selection.
    std::unique_ptr<uint16_t[]> pIds(channels.Release());
    // Release can fail in its copy path. Count() stays valid after Release for the call below.
    if (channels.Failed()) {
        DbDiagnostic("no memory.\n");
        return -SQLITE_NOMEM;
    }
    int nResult = DeleteChannelSet(pIds.get(), channels.Count());
    // Commits only after the channel deletion succeeded; Commit's result becomes the function's
    // result.
    return nResult != 0 ? nResult : txn.Commit();
}

// Example: with seqA 3 and seqB 5, the satellite at 3 is parked at 2000, the one at 5 takes 3,
// then the parked one takes 5. Parking keeps the two rows apart while both change.
int CChannelDb::SwapSatelliteSeq(uint16_t nSeqA, uint16_t nSeqB)
{
    // Stop at the first failing step and say so, so that the caller's batch
    // can be rolled back instead of keeping a satellite parked at 2000.
    int rc = Exec("UPDATE SATInfo SET SAT_seq = 2000 WHERE SAT_seq = ?", {Int(nSeqA)});
    if (rc == SQLITE_OK) {
        rc = Exec("UPDATE SATInfo SET SAT_seq = ? WHERE SAT_seq = ?", {Int(nSeqA), Int(nSeqB)});
    }
    if (rc == SQLITE_OK) {
        rc = Exec("UPDATE SATInfo SET SAT_seq = ? WHERE SAT_seq = 2000", {Int(nSeqB)});
    }
    // -SQLITE_OK is 0, so success returns 0 and a failure returns its negated code, with no
    // diagnostic.
    return -rc;
}

// --- Transponders --------------------------------------------------------

int CChannelDb::ListTps(uint16_t nSatId, TpRecord** ppList)
{
    // Transponders of one satellite, in whatever order SQLite returns them. Zero rows return 0 and
    // leave *ppList alone.
    return ListQuery("SELECT * FROM NITInfo WHERE SAT_ID = ?", {Int(nSatId)}, ppList, ReadTp);
}

// Returns 1 with the row, or 0 with a zeroed record when no transponder has that NIT_ID.
int CChannelDb::GetTp(uint16_t nNitId, TpRecord* pRec)
{
    int rc = SQLITE_OK;
    int nRows =
            SingleQuery("SELECT * FROM NITInfo WHERE NIT_ID = ?", {Int(nNitId)}, pRec, ReadTp, &rc);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return nRows > 0 ? 1 : 0;
}

// Starts from the caller's record, so when the row exists only symbol rate, frequency and polarity
// change. Returns 0 whether or not the row exists; it is negative only on a query error.
int CChannelDb::GetTpTuning(uint16_t nNitId, TpRecord* pRec)
{
    TpRecord tuning = *pRec;
    bool bFound = false;
    int rc = Query("SELECT Symbol_Rate, Frequency, POL FROM NITInfo WHERE NIT_ID = ?",
                   {Int(nNitId)}, [&](const Row& row) {
                       if (!bFound) {
                           tuning.symbol_rate = row.I32(0);
                           tuning.frequency = row.I32(1);
                           tuning.pol = row.I32(2);
                           bFound = true;
                       }
                       return true;
                   });
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    if (bFound) {
        *pRec = tuning;
    } else {
        // Without a row, the whole record is zeroed, including the fields a found row would have
        // left alone.
        std::memset(static_cast<void*>(pRec), 0, sizeof *pRec);
    }
    return 0;
}

int CChannelDb::NextTpId()
{
    int64_t nId = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT coalesce(max(NIT_ID),0) + 1 FROM NITInfo", {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return bFound ? static_cast<int32_t>(nId) : 0;
}

// nNitId picks the row and rec.NIT_ID is not written. On error this reports through its own
// diagnostic and returns the negated code rather than going through Failed.
int CChannelDb::UpdateTp(uint16_t nNitId, const TpRecord& rec)
{
    int rc = Exec("UPDATE NITInfo SET sat_id = ?, symbol_rate = ?, frequency = ?, fec = ?, pol = "
                  "?, drift = ?, "
                  "ts_id = ?, network_id = ?, package_id = ? WHERE nit_id = ?",
                  {Int(rec.SAT_ID), Int(rec.symbol_rate), Int(rec.frequency), Int(rec.fec),
                   Int(rec.pol), Int(rec.drift), Int(rec.ts_id), Int(rec.network_id),
                   Int(rec.package_id), Int(nNitId)});
    if (rc != SQLITE_OK) {
        DbDiagnostic("sqlite3 error: %d\n", rc);
        return -rc;
    }
    return 0;
}

// Allocates the id and writes it into *pRec before inserting, so the caller learns the new NIT_ID.
// The id stays in *pRec even if the insert then fails.
int CChannelDb::InsertTp(TpRecord* pRec)
{
    int64_t nId = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT coalesce(max(nit_id),0)+1 FROM NITInfo", {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    if (!bFound) {
        DbDiagnostic("get max id failed.\n");
        // -255 marks a max query that returned no row.
        return -255;
    }
    pRec->NIT_ID = static_cast<int32_t>(nId);
    const TpRecord& rec = *pRec;
    rc = Exec("INSERT INTO NITInfo values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {Int(rec.NIT_ID), Int(rec.SAT_ID), Int(rec.symbol_rate), Int(rec.frequency),
               Int(rec.fec), Int(rec.pol), Int(rec.drift), Int(rec.ts_id), Int(rec.network_id),
               Int(rec.package_id)});
    if (rc != SQLITE_OK) {
        DbDiagnostic("sqlite3 error (%d)\n", rc);
        return -rc;
    }
    return 0;
}

// Like DeleteSatellite but for one transponder: its NITInfo row, then every channel whose NIT_ID
// names it, all in one transaction. Satellite and LNB rows are untouched.
int CChannelDb::DeleteTp(uint16_t nNitId)
{
    CDbTransaction txn;
    if (txn.Result() != 0) {
        return txn.Result();
    }
    int rc = Exec("DELETE FROM NITInfo WHERE NIT_ID = ?", {Int(nNitId)});
    // Errors before the channel step return the plain negated code without a diagnostic.
    if (rc != SQLITE_OK) {
        return -rc;
    }
    RecordArray<uint16_t> channels;
    rc = FindChannelIds("SELECT CH_ID FROM ChannelInfo WHERE NIT_ID = ?", nNitId, channels);
    if (channels.Failed()) {
        return -SQLITE_NOMEM;
    }
    if (rc != SQLITE_OK) {
        return -rc;
    }
    // A channel that cannot go fails the whole deletion with -1.
    std::unique_ptr<uint16_t[]> pIds(channels.Release());
    if (channels.Failed()) {
        return -SQLITE_NOMEM;
    }
    if (DeleteChannelSet(pIds.get(), channels.Count()) != 0) {
        return -1;
    }
    return txn.Commit();
}

// --- LNB settings --------------------------------------------------------

int CChannelDb::ListLnbs(uint16_t nTunerId, LnbRecord** ppList)
{
    // The slots of one tuner; every record comes back with valid set by ReadLnb.
    return ListQuery("SELECT * FROM LNBInfo WHERE Tuner_ID = ?", {Int(nTunerId)}, ppList, ReadLnb);
}

// Removes the slots of every tuner at once. This file has no per-tuner delete.
int CChannelDb::DeleteAllLnbs()
{
    int rc = Exec("Delete FROM LNBInfo");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::InsertLnb(const LnbRecord& rec)
{
    // Binds eleven values in ReadLnb's column order; the in-memory valid flag is not stored.
    int rc = Exec("INSERT INTO LNBInfo  VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {Int(rec.Tuner_ID), Int(rec.connection), Int(rec.SAT_ID), Int(rec.lo_freq),
                   Int(rec.lo_freq_high), Int(rec.lnb_type), Int(rec.motor_diseqc),
                   Int(rec.diseqc10), Int(rec.diseqc11), Int(rec.tone22k), Int(rec.tp_nit_id)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// --- Channels ------------------------------------------------------------

// The channel list's query; one text, so the list reads share its statement.
constexpr const char* kListChannelsSql =
        "SELECT * FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order ASC";

int CChannelDb::ListChannels(ChannelRecord** ppList)
{
    // Only ids below 20000, in ch_order; the same filter appears in NextChannelId,
    // DeleteListedChannels and RenumberListedChannels.
    return ListQuery(kListChannelsSql, {}, ppList, ReadChannel);
}

// Builds each channel row with its satellite name, tuning and provider name. Three maps are read
// once, then one pass over the channels follows, instead of GetChannelRow's three look-ups per
// channel. Example: 5000 channels cost five queries in all instead of 15000 single-row queries
// plus the list.
int CChannelDb::ListChannelRows(ChannelRowRecord** ppList)
{
    try {
        // A table that cannot be read leaves its part of every row empty, as
        // each failed look-up would; it is reported once, not once per row.
        IdMap<SatName> sats;
        // SATInfo's column 1 is Name, as ReadSatellite reads it.
        int rc = sats.Read("SELECT * FROM SATInfo",
                           [](const Row& row, SatName* p) { row.Name(1, p->name, kNameLen); });
        // Failed reports the error, but its result is dropped, so the list still comes back, with
        // empty satellite names.
        if (rc != SQLITE_OK) {
            Failed(rc);
        }
        IdMap<Tuning> tps;
        rc = tps.Read("SELECT NIT_ID, Symbol_Rate, Frequency, POL FROM NITInfo",
                      [](const Row& row, Tuning* p) {
                          p->symbol_rate = row.I32(1);
                          p->frequency = row.I32(2);
                          p->pol = row.I32(3);
                      });
        if (rc != SQLITE_OK) {
            Failed(rc);
        }
        IdMap<ProviderName> providers;
        rc = providers.Read("SELECT * FROM SDTInfo", [](const Row& row, ProviderName* p) {
            row.Name(1, p->name, kProviderNameLen);
        });
        if (rc != SQLITE_OK) {
            Failed(rc);
        }
        // Knowing the length first, the rows fill one array that is handed
        // over as it is: the list's memory is allocated and touched once.
        int64_t nExpected = 0;
        bool bCounted = false;
        rc = QueryNumber("SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000", {}, &nExpected,
                         &bCounted);
        // A failed count, or one outside int range, reserves nothing, and the rows then fill
        // kBlock-sized blocks.
        if (rc != SQLITE_OK || nExpected < 0 || nExpected > INT_MAX) {
            nExpected = 0;  // the list read reports what is wrong
        }
        // Uses the same query text as ListChannels, so both see the same rows in the same
        // ch_order.
        return ListQuery(
                kListChannelsSql, {}, ppList,
                [&](const Row& row, ChannelRowRecord* p) {
                    ReadChannel(row, &p->channel);
                    // The ids are cast to 16 bits just as the single-row getters cast them, so
                    // both paths look up the same key. A missing id leaves the field zeroed by
                    // Add.
                    if (const SatName* pSat = sats.Find(static_cast<uint16_t>(p->channel.sat_id))) {
                        std::memcpy(p->sat_name, pSat->name, sizeof p->sat_name);
                    }
                    if (const Tuning* pTp = tps.Find(static_cast<uint16_t>(p->channel.nit_id))) {
                        p->frequency = pTp->frequency;
                        p->symbol_rate = pTp->symbol_rate;
                        p->pol = pTp->pol;
                    }
                    if (const ProviderName* pProvider =
                                providers.Find(static_cast<uint16_t>(p->channel.SDT_ID))) {
                        std::memcpy(p->provider_name, pProvider->name, sizeof p->provider_name);
                    }
                },
                true, static_cast<int>(nExpected));
    } catch (const std::bad_alloc&) {
        // bad_alloc can come from each map's 65536-slot index or from growing its values.
        // RecordArray reports its own failures without throwing.
        DbDiagnostic("no memory.\n");
        return -SQLITE_NOMEM;
    }
}

// Fills one row as ListChannelRows does, with one query per related table. A missing satellite,
// transponder or provider leaves zeros, because each getter zeroes its record when no row comes
// back.
int CChannelDb::GetChannelRow(const ChannelRecord& rec, ChannelRowRecord* pRow)
{
    std::memset(static_cast<void*>(pRow), 0, sizeof *pRow);
    pRow->channel = rec;
    int nResult = 0;
    // Keeps the first negative result. A 1 from a found satellite is not an error. All three
    // look-ups run even after one has failed.
    auto keep = [&nResult](int n) {
        if (nResult == 0 && n < 0) {
            nResult = n;
        }
    };
    SatRecord sat{};
    keep(GetSatellite(static_cast<uint16_t>(rec.sat_id), &sat));
    // If GetSatellite failed, sat keeps its zero initialisation, so the name copied is empty.
    std::memcpy(pRow->sat_name, sat.Name, sizeof pRow->sat_name);
    TpRecord tp{};
    keep(GetTpTuning(static_cast<uint16_t>(rec.nit_id), &tp));
    pRow->frequency = tp.frequency;
    pRow->symbol_rate = tp.symbol_rate;
    pRow->pol = tp.pol;
    ProviderRecord provider{};
    keep(GetProvider(static_cast<uint16_t>(rec.SDT_ID), &provider));
    std::memcpy(pRow->provider_name, provider.provider_name, sizeof pRow->provider_name);
    return nResult;
}

// Returns 1 with the row, or 0 with a zeroed record when no channel has that id.
int CChannelDb::GetChannel(uint16_t nChId, ChannelRecord* pRec)
{
    int rc = SQLITE_OK;
    int nRows = SingleQuery("SELECT * FROM ChannelInfo WHERE CH_ID = ?", {Int(nChId)}, pRec,
                            ReadChannel, &rc);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return nRows > 0 ? 1 : 0;
}

// Rewrites every column except ch_id and ch_order. Order changes go through RewriteListedChannels
// or RenumberListedChannels. SDT_ID is written only when the file's channels carry it.
int CChannelDb::UpdateChannel(uint16_t nChId, const ChannelRecord& rec)
{
    int rc;
    if (g_bChannelSdt) {
        rc = Exec("UPDATE channelinfo SET ch_seq = ?, name = ?, nit_id = ?, pg_id = ?, sat_id = ?, "
                  "cas_type = ?, "
                  "media_mode = ?, video_pid = ?, audio_pid = ?, pcr_pid = ?, pmt_pid = ?, pch_id "
                  "= ?, "
                  "tuner_id = ?, audio_mode = ?, lock = ?, hide = ?, day = ?, SDT_ID = ? WHERE "
                  "ch_id = ?",
                  {Int(rec.ch_seq), Field(rec.name, kNameLen), Int(rec.nit_id), Int(rec.pg_id),
                   Int(rec.sat_id), Int(rec.cas_type), Int(rec.media_mode), Int(rec.video_pid),
                   Int(rec.audio_pid), Int(rec.pcr_pid), Int(rec.pmt_pid), Int(rec.pch_id),
                   Int(rec.tuner_id), Int(rec.audio_mode), Int(rec.lock), Int(rec.hide),
                   Int(rec.day), Int(rec.SDT_ID), Int(nChId)});
    } else {
        rc = Exec("UPDATE channelinfo SET ch_seq = ?, name = ?, nit_id = ?, pg_id = ?, sat_id = ?, "
                  "cas_type = ?, "
                  "media_mode = ?, video_pid = ?, audio_pid = ?, pcr_pid = ?, pmt_pid = ?, pch_id "
                  "= ?, "
                  "tuner_id = ?, audio_mode = ?, lock = ?, hide = ?, day = ? WHERE ch_id = ?",
                  {Int(rec.ch_seq), Field(rec.name, kNameLen), Int(rec.nit_id), Int(rec.pg_id),
                   Int(rec.sat_id), Int(rec.cas_type), Int(rec.media_mode), Int(rec.video_pid),
                   Int(rec.audio_pid), Int(rec.pcr_pid), Int(rec.pmt_pid), Int(rec.pch_id),
                   Int(rec.tuner_id), Int(rec.audio_mode), Int(rec.lock), Int(rec.hide),
                   Int(rec.day), Int(nChId)});
    }
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Writes 20 values with SDT_ID or 19 without, both in ReadChannel's column order. ch_order is
// stored as given.
int CChannelDb::InsertChannel(const ChannelRecord& rec)
{
    int rc;
    if (g_bChannelSdt) {
        rc = Exec("INSERT INTO ChannelInfo values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?)",
                  {Int(rec.ch_id),     Int(rec.ch_seq),     Field(rec.name, kNameLen),
                   Int(rec.nit_id),    Int(rec.pg_id),      Int(rec.sat_id),
                   Int(rec.cas_type),  Int(rec.media_mode), Int(rec.video_pid),
                   Int(rec.audio_pid), Int(rec.pcr_pid),    Int(rec.pmt_pid),
                   Int(rec.pch_id),    Int(rec.tuner_id),   Int(rec.audio_mode),
                   Int(rec.lock),      Int(rec.hide),       Int(rec.day),
                   Int(rec.ch_order),  Int(rec.SDT_ID)});
    } else {
        rc = Exec("INSERT INTO ChannelInfo values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?)",
                  {Int(rec.ch_id), Int(rec.ch_seq), Field(rec.name, kNameLen), Int(rec.nit_id),
                   Int(rec.pg_id), Int(rec.sat_id), Int(rec.cas_type), Int(rec.media_mode),
                   Int(rec.video_pid), Int(rec.audio_pid), Int(rec.pcr_pid), Int(rec.pmt_pid),
                   Int(rec.pch_id), Int(rec.tuner_id), Int(rec.audio_mode), Int(rec.lock),
                   Int(rec.hide), Int(rec.day), Int(rec.ch_order)});
    }
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::NextChannelId()
{
    int64_t nId = 0;
    bool bFound = false;
    // Only ids below 20000 count, so higher ids never raise the result. A list with no such ids
    // gives 1.
    int rc = QueryNumber("select coalesce(max(ch_id), 0) + 1 from channelinfo where ch_id < 20000",
                         {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return bFound ? static_cast<int32_t>(nId) : 1;
}

int CChannelDb::DeleteAllChannels()
{
    // Every channel row, including ids of 20000 and above, unlike DeleteListedChannels.
    int rc = Exec("DELETE FROM ChannelInfo");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::DeleteListedChannels()
{
    // Only the listed range; rows from 20000 up stay, just as ListChannels never shows them.
    int rc = Exec("DELETE FROM ChannelInfo WHERE ch_id < 20000");
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Replaces the listed channels with pRecords in one transaction. It deletes the range, then
// inserts each record in array order with its own ch_order. The first failure stops the loop and
// skips Commit.
int CChannelDb::RewriteListedChannels(const ChannelRecord* pRecords, int nCount)
{
    CDbTransaction txn;
    if (txn.Result() != 0) {
        return txn.Result();
    }
    // Every listed channel is rewritten: the undo log keeps the table once
    // rather than each row twice.
    int nResult = UndoLogSnapshotTable("ChannelInfo");
    if (nResult == 0)
        nResult = DeleteListedChannels();
    for (int i = 0; i < nCount && nResult == 0; ++i) {
        nResult = InsertChannel(pRecords[i]);
    }
    return nResult != 0 ? nResult : txn.Commit();
}

// Gives the listed channels ch_order 1 to nCount in the order of pChIds and keeps every other
// cell. Example: {7, 3, 9} stores channel 7 with order 1, channel 3 with 2 and channel 9 with 3.
// Returns kRenumberMismatch unless the list is exactly the file's listed ids.
int CChannelDb::RenumberListedChannels(const uint16_t* pChIds, int nCount)
{
    if (nCount < 0) {
        return kRenumberMismatch;
    }
    // An id twice cannot match the file, whose listed ids are its keys.
    std::vector<bool> seen(0x10000);
    // Ids at or above kChannelIdBound, or repeated ones, are refused before any transaction opens,
    // so a bad list changes nothing. seen has a slot for every 16-bit id.
    for (int i = 0; i < nCount; ++i) {
        if (pChIds[i] >= kChannelIdBound || seen[pChIds[i]]) {
            return kRenumberMismatch;
        }
        seen[pChIds[i]] = true;
    }
    CDbTransaction txn;
    if (txn.Result() != 0) {
        return txn.Result();
    }
    // Every listed channel is rewritten: the undo log keeps the table once
    // rather than each row twice.
    const int nSnapshot = UndoLogSnapshotTable("ChannelInfo");
    // A failed snapshot returns before the table is touched.
    if (nSnapshot != 0) {
        return nSnapshot;
    }
    // The rows are copied into a temporary table of the connection (keyed by
    // their new number, so they come back out in list order) and written
    // again from there: the cells travel inside SQLite as they are stored.
    int rc = Exec("CREATE TEMP TABLE IF NOT EXISTS velmora_renumbered (ch_order INTEGER PRIMARY "
                  "KEY, ch_id, ch_seq, name, nit_id, pg_id, sat_id, cas_type, media_mode, "
                  "video_pid, audio_pid, pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, "
                  "hide, day, SDT_ID)");
    // The temp table may be left on this connection from an earlier call, so it is emptied before
    // use.
    if (rc == SQLITE_OK) {
        rc = Exec("DELETE FROM temp.velmora_renumbered");
    }
    // Without SDT_ID in ChannelInfo, NULL fills that temp column so both variants share one temp
    // table; the copy back then leaves the column out.
    const char* const pszCopy =
            g_bChannelSdt ? "INSERT INTO temp.velmora_renumbered SELECT ?, ch_id, ch_seq, name, "
                            "nit_id, pg_id, sat_id, cas_type, media_mode, video_pid, audio_pid, "
                            "pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day, "
                            "SDT_ID FROM ChannelInfo WHERE ch_id = ?"
                          : "INSERT INTO temp.velmora_renumbered SELECT ?, ch_id, ch_seq, name, "
                            "nit_id, pg_id, sat_id, cas_type, media_mode, video_pid, audio_pid, "
                            "pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day, "
                            "NULL FROM ChannelInfo WHERE ch_id = ?";
    for (int i = 0; i < nCount && rc == SQLITE_OK; ++i) {
        // i + 1 becomes both the temp key and the channel's new ch_order.
        rc = Exec(pszCopy, {Int(i + 1), Int(pChIds[i])});
        // A listed id the file does not hold: the list is not the file's.
        if (rc == SQLITE_OK && sqlite3_changes(g_db) != 1) {
            // Returns without Commit while the temp table is partly filled; the next call empties
            // it before use.
            return kRenumberMismatch;
        }
    }
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    // The listed rows are removed only after every copy succeeded, so a failed copy leaves
    // ChannelInfo untouched.
    rc = Exec("DELETE FROM ChannelInfo WHERE ch_id < 20000");
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    // Every id was found once; the file listing more means the list lacks
    // some.
    if (sqlite3_changes(g_db) != nCount) {
        // Example: the file lists 4 channels and pChIds names 3 of them. 4 rows are deleted, 3
        // does not equal 4, and the result is a mismatch without Commit.
        return kRenumberMismatch;
    }
    // ORDER BY the temp key inserts the rows in the new list order. The ch_order written is that
    // key, the new number.
    rc = Exec(g_bChannelSdt ? "INSERT INTO ChannelInfo SELECT ch_id, ch_seq, name, nit_id, pg_id, "
                              "sat_id, cas_type, media_mode, video_pid, audio_pid, pcr_pid, "
                              "pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day, ch_order, "
                              "SDT_ID FROM temp.velmora_renumbered ORDER BY ch_order"
                            : "INSERT INTO ChannelInfo SELECT ch_id, ch_seq, name, nit_id, pg_id, "
                              "sat_id, cas_type, media_mode, video_pid, audio_pid, pcr_pid, "
                              "pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day, ch_order "
                              "FROM temp.velmora_renumbered ORDER BY ch_order");
    if (rc == SQLITE_OK) {
        // Emptied so that no copied rows stay on the connection.
        rc = Exec("DELETE FROM temp.velmora_renumbered");
    }
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return txn.Commit();
}

// Deletes many channels in one transaction. Duplicates in pChIds do no harm, because the selection
// ignores them.
int CChannelDb::DeleteChannels(const uint16_t* pChIds, int nCount)
{
    CDbTransaction txn;
    if (txn.Result() != 0) {
        return txn.Result();
    }
    int nResult = DeleteChannelSet(pChIds, nCount);
    return nResult != 0 ? nResult : txn.Commit();
}

// No transaction of its own: a failure after the first statement leaves earlier tables changed
// unless the caller holds one.
int CChannelDb::DeleteChannel(uint16_t nChId)
{
    static const char* const kDeletes[] = {
            "DELETE FROM ChannelInfo WHERE ch_id = ?",
            "DELETE FROM ScheduleInfo WHERE ch_id = ?",
            "DELETE FROM ScrambleInfo WHERE ch_id = ?",
            "DELETE FROM FAVListInfo WHERE ch_id = ?",
    };
    for (const char* pszSql : kDeletes) {
        int rc = Exec(pszSql, {Int(nChId)});
        if (rc != SQLITE_OK) {
            return Failed(rc);
        }
    }
    return 0;
}

// --- Providers -----------------------------------------------------------

int CChannelDb::InsertProvider(const ProviderRecord& rec)
{
    // SDT_ID comes from the caller; NextProviderId gives one past the largest.
    int rc = Exec("INSERT INTO SDTInfo values (?, ? )",
                  {Int(rec.SDT_ID), Field(rec.provider_name, kProviderNameLen)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Looks a provider up by exact name and returns the number of matching rows. 0 comes with a zeroed
// record; more than 1 means the name repeats, and *pRec holds the first row.
int CChannelDb::FindProvider(const char* pszName, ProviderRecord* pRec)
{
    int rc = SQLITE_OK;
    int nRows = SingleQuery("SELECT * FROM SDTInfo WHERE provider_name = ?", {Text(pszName)}, pRec,
                            ReadProvider, &rc);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return nRows;
}

// Returns 0 whether or not the provider exists. A missing provider shows as a zeroed record, which
// is how GetChannelRow gets an empty name.
int CChannelDb::GetProvider(uint16_t nSdtId, ProviderRecord* pRec)
{
    int rc = SQLITE_OK;
    SingleQuery("SELECT * FROM SDTInfo WHERE SDT_ID = ?", {Int(nSdtId)}, pRec, ReadProvider, &rc);
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

int CChannelDb::NextProviderId()
{
    int64_t nId = 0;
    bool bFound = false;
    // One past the largest SDT_ID, or 1 for an empty table.
    int rc = QueryNumber("select coalesce(max(sdt_id), 0 ) +1 from sdtinfo", {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return bFound ? static_cast<int32_t>(nId) : 1;
}

// --- Favourite groups ----------------------------------------------------

int CChannelDb::ListFavGroups(FavGroupRecord** ppList)
{
    // Groups in FAVGRP_Seq order; the sequence is read as 8 bits.
    return ListQuery("SELECT * FROM FAVGRPInfo order by FAVGRP_Seq", {}, ppList,
                     [](const Row& row, FavGroupRecord* p) {
                         p->FAVGRP_ID = row.U16(0);
                         row.Name(1, p->name, kNameLen);
                         p->FAVGRP_Seq = row.U8(2);
                     });
}

// Returns the new group's id. The id and the sequence are both one past the largest in use. The
// sequence is computed inside the insert, so the new group sorts last.
int CChannelDb::InsertFavGroup(const char* pszName)
{
    int64_t nId = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT coalesce(max(FAVGRP_ID),0)+1 FROM FAVGRPInfo", {}, &nId, &bFound);
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    // Covers a max query that returned no row, giving the first group id 1.
    if (!bFound) {
        nId = 1;
    }
    rc = Exec("INSERT INTO FAVGRPInfo values (?, ?, (SELECT coalesce(max(FAVGRP_Seq),0)+1 FROM "
              "FAVGRPInfo))",
              {Int(static_cast<int32_t>(nId)), Text(pszName)});
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    return static_cast<int32_t>(nId);
}

int CChannelDb::RenameFavGroup(const char* pszName, uint16_t nGrpId)
{
    int rc = Exec("UPDATE FAVGRPInfo SET name = ? WHERE favgrp_id = ?",
                  {Text(pszName), Int(nGrpId)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// The group row goes before its entries. With no transaction here, a failure between the two
// statements leaves entries of a removed group unless the caller holds one.
int CChannelDb::DeleteFavGroup(uint16_t nGrpId)
{
    int rc = Exec("DELETE FROM FAVGRPInfo WHERE favgrp_id = ?", {Int(nGrpId)});
    if (rc == SQLITE_OK) {
        rc = Exec("DELETE FROM FAVListInfo WHERE favgrp_id = ?", {Int(nGrpId)});
    }
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Swaps by group id. Both sequences are read first, then exchanged through the parking value 1000,
// as SwapSatelliteSeq does with 2000. Example: sequences 2 and 4 become 1000, then 2 takes 4's
// place and 1000 becomes 4.
int CChannelDb::SwapFavGroupSeq(uint16_t nGrpIdA, uint16_t nGrpIdB)
{
    int64_t nSeqA = 0;
    int64_t nSeqB = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE Favgrp_id = ?", {Int(nGrpIdA)},
                         &nSeqA, &bFound);
    if (rc != SQLITE_OK) {
        return -rc;
    }
    if (!bFound) {
        // -kNoRowCode when either group is missing, returned before anything changes.
        return -kNoRowCode;
    }
    rc = QueryNumber("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE Favgrp_id = ?", {Int(nGrpIdB)},
                     &nSeqB, &bFound);
    if (rc != SQLITE_OK) {
        return -rc;
    }
    if (!bFound) {
        return -kNoRowCode;
    }
    int32_t sa = static_cast<int32_t>(nSeqA);
    int32_t sb = static_cast<int32_t>(nSeqB);
    rc = Exec("UPDATE FAVGRPInfo SET FAVGRP_Seq = 1000 WHERE favgrp_Seq = ?", {Int(sa)});
    if (rc == SQLITE_OK) {
        rc = Exec("UPDATE FAVGRPInfo SET FAVGRP_Seq = ? WHERE favgrp_Seq = ?", {Int(sa), Int(sb)});
    }
    if (rc == SQLITE_OK) {
        rc = Exec("UPDATE FAVGRPInfo SET FAVGRP_Seq = ? WHERE favgrp_Seq = 1000", {Int(sb)});
    }
    // 0 on success; otherwise the negated code of the first failing update, without a diagnostic.
    return -rc;
}

// --- Favourite lists -----------------------------------------------------

int CChannelDb::ListFavList(uint16_t nGrpId, FavListRecord** ppList)
{
    // Entries of one group in favlist_seq order. This list read stays silent and returns negated
    // codes without Failed.
    return ListQuery(
            "SELECT * FROM FAVListInfo WHERE FAVGRP_ID = ? ORDER BY favlist_seq", {Int(nGrpId)},
            ppList,
            [](const Row& row, FavListRecord* p) {
                p->FAVGRP_ID = row.I32(0);
                p->FAVList_ID = row.I32(1);
                row.Name(2, p->Name, kNameLen);
                p->favlist_seq = row.I32(3);
                p->CH_ID = row.I32(4);
                p->col5 = row.I32(5);
            },
            false);
}

// Returns 1 without inserting when the channel is already in the group, and 0 after adding it.
int CChannelDb::AddToFavList(uint16_t nChId, uint16_t nGrpId)
{
    int nRows = 0;
    int rc = Query("SELECT CH_ID FROM favlistinfo WHERE favgrp_id = ? and CH_ID = ?",
                   {Int(nGrpId), Int(nChId)}, [&](const Row&) {
                       ++nRows;
                       return true;
                   });
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    if (nRows > 0) {
        return 1;
    }
    // ?1 is the group and ?2 the channel, used twice. The new entry's id and sequence are one past
    // the largest in the whole table, not just this group, so it sorts last. Its name is copied
    // from ChannelInfo at this moment.
    rc = Exec("INSERT INTO favlistinfo VALUES (?1, (SELECT coalesce(max(favlist_id),0)+1 FROM "
              "favlistinfo), "
              "(SELECT name FROM channelinfo WHERE ch_id = ?2), "
              "(SELECT coalesce(max(favlist_seq),0)+1 FROM favlistinfo), ?2, 0, 1)",
              {Int(nGrpId), Int(nChId)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// The entry's FAVList_ID, or 0 when the channel is not in the group.
int CChannelDb::FindFavListEntry(uint16_t nChId, uint16_t nGrpId)
{
    int64_t nListId = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT FAVList_ID FROM favlistinfo WHERE favgrp_id = ? and CH_ID = ?",
                         {Int(nGrpId), Int(nChId)}, &nListId, &bFound);
    if (rc != SQLITE_OK) {
        DbDiagnostic("sqlite3 error : %d\n", rc);
        return rc;
    }
    return bFound ? static_cast<int32_t>(nListId) : 0;
}

int CChannelDb::DeleteFavListEntry(uint16_t nGrpId, uint16_t nListId)
{
    int rc = Exec("DELETE FROM FAVListInfo WHERE favgrp_id = ? and favlist_id = ?",
                  {Int(nGrpId), Int(nListId)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Entries are addressed by favlist_id rather than by sequence, so the two sequences are written
// directly with no parking value. Example: entry 10 at seq 3 and entry 12 at seq 8 end at 8 and 3.
int CChannelDb::SwapFavListSeq(uint16_t nListIdA, uint16_t nListIdB)
{
    int64_t nSeqA = 0;
    int64_t nSeqB = 0;
    bool bFound = false;
    int rc = QueryNumber("SELECT favlist_seq FROM FAVListInfo WHERE favlist_id = ?",
                         {Int(nListIdA)}, &nSeqA, &bFound);
    if (rc != SQLITE_OK) {
        return -rc;
    }
    if (!bFound) {
        return -kNoRowCode;
    }
    rc = QueryNumber("SELECT favlist_seq FROM FAVListInfo WHERE favlist_id = ?", {Int(nListIdB)},
                     &nSeqB, &bFound);
    if (rc != SQLITE_OK) {
        return -rc;
    }
    if (!bFound) {
        return -kNoRowCode;
    }
    rc = Exec("UPDATE FAVListInfo SET FAVList_Seq = ? WHERE favlist_id = ?",
              {Int(static_cast<int32_t>(nSeqB)), Int(nListIdA)});
    if (rc == SQLITE_OK) {
        rc = Exec("UPDATE FAVListInfo SET FAVList_Seq = ? WHERE favlist_id = ?",
                  {Int(static_cast<int32_t>(nSeqA)), Int(nListIdB)});
    }
    return -rc;
}

int CChannelDb::RenameFavListChannel(uint16_t nChId, const char* pszName)
{
    // Renames the channel's entries in every group at once, since each entry stores its own copy
    // of the name.
    int rc = Exec("UPDATE FAVListInfo SET Name = ? WHERE ch_id = ?", {Text(pszName), Int(nChId)});
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// --- Options -------------------------------------------------------------

int CChannelDb::GetOptions(OptionRecord* pRec, uint16_t nOptionId)
{
    // Starts from the caller's record, so on a narrow target or a narrow row the two wide fields
    // keep their values.
    OptionRecord rec = *pRec;
    int nRows = 0;
    int rc = Query("SELECT * FROM OptionInfo WHERE option_id = ?", {Int(nOptionId)},
                   [&](const Row& row) {
                       if (nRows++ == 0) {
                           ReadCommonOptions(row, &rec);
                           // The wide fields come only from a wide row, and only for the
                           // target that has them; otherwise they keep what they held.
                           if (WideOptions() && row.Columns() >= 26) {
                               rec.hdd_fan = row.U16(24);
                               rec.timeshift_buffer = row.U16(25);
                           }
                       }
                       return true;
                   });
    if (rc != SQLITE_OK) {
        return Failed(rc);
    }
    // No row zeroes the record and returns 0; 1 means a row was read.
    if (nRows == 0) {
        std::memset(static_cast<void*>(pRec), 0, sizeof *pRec);
        return 0;
    }
    *pRec = rec;
    return 1;
}

int CChannelDb::SaveOptions(const OptionRecord& rec)
{
    const Param text8 = Field(rec.text8, kOptionTextLen);
    int rc;
    // 26 values on a wide target, 24 otherwise, matching the columns GetOptions reads. REPLACE
    // INTO overwrites any row that conflicts on a unique key.
    if (WideOptions()) {
        rc = Exec("REPLACE INTO OptionInfo values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?)",
                  {Int(rec.option_id),      Int(rec.aspect_ratio),    Int(rec.banner_timeout),
                   Int(rec.col3),           Int(rec.system_lock),     Int(rec.channel_lock),
                   Int(rec.maturity),       Int(rec.hide_channel),    text8,
                   Int(rec.col9),           Int(rec.col10),           Int(rec.menu_language),
                   Int(rec.audio_language), Int(rec.subtitle),        Int(rec.col14),
                   Int(rec.col15),          Int(rec.col16),           Int(rec.subtitle_language),
                   Int(rec.col18),          Int(rec.col19),           Int(rec.col20),
                   Int(rec.timeshift),      Int(rec.col22),           Int(rec.banner_type),
                   Int(rec.hdd_fan),        Int(rec.timeshift_buffer)});
    } else {
        rc = Exec("REPLACE INTO OptionInfo values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, "
                  "?, ?)",
                  {Int(rec.option_id),      Int(rec.aspect_ratio), Int(rec.banner_timeout),
                   Int(rec.col3),           Int(rec.system_lock),  Int(rec.channel_lock),
                   Int(rec.maturity),       Int(rec.hide_channel), text8,
                   Int(rec.col9),           Int(rec.col10),        Int(rec.menu_language),
                   Int(rec.audio_language), Int(rec.subtitle),     Int(rec.col14),
                   Int(rec.col15),          Int(rec.col16),        Int(rec.subtitle_language),
                   Int(rec.col18),          Int(rec.col19),        Int(rec.col20),
                   Int(rec.timeshift),      Int(rec.col22),        Int(rec.banner_type)});
    }
    return rc == SQLITE_OK ? 0 : Failed(rc);
}

// Copies option row 0 to option row 1: row 0 is read, its id is set to 1, and it is saved. Without
// row 0 nothing is saved and 0 is returned; a read error returns its negative result.
int CChannelDb::ResetOptions(OptionRecord* pRec)
{
    OptionRecord defaults;
    std::memset(&defaults, 0, sizeof defaults);
    int nResult = GetOptions(&defaults, 0);
    if (nResult <= 0) {
        DbDiagnostic("sqlite3 error : %d\n", nResult);
        return nResult;
    }
    defaults.option_id = 1;
    // pRec is optional; when given, it receives the values saved.
    if (pRec != nullptr) {
        *pRec = defaults;
    }
    return SaveOptions(defaults);
}
