// The undo log on a sample database: each kind of write undone and redone
// against a dump of every table, steps by scope, the saved state, and a log
// that never reaches the file.

#include "db/db_transaction.h"
#include "db/undo_log.h"
#include "db_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every table's rows (rowid first), in rowid order, as one text.
std::string Dump()
{
    // Builds one text from every user table: a "[name]" line per table, then one line per row with
    // each column written as its SQLite type code, a colon, its raw bytes and "|". Two dumps are
    // equal only when each table holds the same rows with the same bytes, so a restore that loses
    // or alters any cell shows up.
    std::string out;
    sqlite3_stmt* pTables = nullptr;
    // Tables come in name order and SQLite's own sqlite_ tables are left out, so the text depends
    // only on the data and not on the order the schema lists tables in.
    sqlite3_prepare_v2(g_db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name",
                       -1, &pTables, nullptr);
    while (sqlite3_step(pTables) == SQLITE_ROW) {
        const std::string strTable = reinterpret_cast<const char*>(sqlite3_column_text(pTables, 0));
        out += "[" + strTable + "]\n";
        sqlite3_stmt* pRows = nullptr;
        // The table name is quoted, and rows come in rowid order, so a row restored under its old
        // rowid sits where it was before.
        sqlite3_prepare_v2(g_db,
                           ("SELECT rowid, * FROM \"" + strTable + "\" ORDER BY rowid").c_str(), -1,
                           &pRows, nullptr);
        while (sqlite3_step(pRows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(pRows); ++i) {
                // The cell is read as a blob so text that is not valid UTF-8 keeps its stored
                // bytes; for NULL, p is null and n is 0, and an empty string is appended.
                const void* p = sqlite3_column_blob(pRows, i);
                const int n = sqlite3_column_bytes(pRows, i);
                out += std::to_string(sqlite3_column_type(pRows, i)) + ":" +
                       std::string(static_cast<const char*>(p ? p : ""), static_cast<size_t>(n)) +
                       "|";
            }
            out += "\n";
        }
        sqlite3_finalize(pRows);
    }
    sqlite3_finalize(pTables);
    return out;
}

// One named write for the parameterized test; write returns the database call's status, which the
// test requires to be zero or more.
struct WriteCase {
    const char* pszName;
    std::function<int(CChannelDb&)> write;
};

// The status of GetChannel is not checked, so a channel that does not exist gives the zero-filled
// record.
ChannelRecord ChannelOf(CChannelDb& db, uint16_t nChId)
{
    ChannelRecord rec{};
    db.GetChannel(nChId, &rec);
    return rec;
}

// Each entry makes a write that must change at least one table: edits, inserts, deletes, a
// multi-statement transaction and names whose bytes are not UTF-8.
const WriteCase kWrites[] = {
        {"ChannelEdit",
         [](CChannelDb& db) {
             ChannelRecord rec = ChannelOf(db, 7);
             // A name in bytes that are not UTF-8 comes back byte for byte.
             std::strcpy(rec.name, "Caf\xE9 \xFF\x80");
             rec.lock = 1;
             return db.UpdateChannel(7, rec);
         }},
        {"ChannelAdd",
         [](CChannelDb& db) {
             ChannelRecord rec = ChannelOf(db, 7);
             // A copy of channel 7 under the id NextChannelId returns, so it adds a row rather
             // than replacing one.
             rec.ch_id = static_cast<uint16_t>(db.NextChannelId());
             return db.InsertChannel(rec);
         }},
        {"ChannelDelete",
         [](CChannelDb& db) {
             const uint16_t ids[] = {3, 4, 5, 60, 61};
             // The count 5 matches the five ids in the array.
             return db.DeleteChannels(ids, 5);
         }},
        {"Renumber",
         [](CChannelDb& db) {
             ChannelRecord* p = nullptr;
             const int n = db.ListChannels(&p);
             // The listed records are copied before the array is freed, so the rewrite works only
             // from the vector.
             std::vector<ChannelRecord> recs(p, p + n);
             delete[] p;
             // Order numbers are reversed: with n = 12 the first listed channel gets 12 and the
             // last gets 1.
             for (int i = 0; i < n; ++i)
                 recs[static_cast<size_t>(i)].ch_order = n - i;
             return db.RewriteListedChannels(recs.data(), n);
         }},
        {"SatelliteDelete", [](CChannelDb& db) { return db.DeleteSatellite(2); }},
        {"TransponderEdit",
         [](CChannelDb& db) {
             TpRecord rec{};
             db.GetTp(3, &rec);
             rec.frequency += 1000;
             return db.UpdateTp(3, rec);
         }},
        {"LnbSave",
         [](CChannelDb& db) {
             LnbRecord* p = nullptr;
             const int n = db.ListLnbs(0, &p);
             // A negative count from ListLnbs becomes an empty vector instead of an invalid range.
             std::vector<LnbRecord> recs(p, p + std::max(n, 0));
             delete[] p;
             // All LNB rows are deleted and reinserted in one transaction; after the first failing
             // call no more inserts run, and Commit is reached only when every call returned 0, so
             // a failure returns its code with the transaction uncommitted.
             CDbTransaction txn;
             int rc = db.DeleteAllLnbs();
             for (LnbRecord& rec : recs) {
                 rec.lo_freq += 1;
                 if (rc == 0)
                     rc = db.InsertLnb(rec);
             }
             return rc != 0 ? rc : txn.Commit();
         }},
        {"Options",
         [](CChannelDb& db) {
             OptionRecord rec{};
             db.GetOptions(&rec, 1);
             // The sum is cast back to 16 bits, so it wraps, and since 3 is not a multiple of
             // 65536 the value always differs from the old one.
             rec.banner_timeout = static_cast<uint16_t>(rec.banner_timeout + 3);
             return db.SaveOptions(rec);
         }},
        {"FavouriteDrop", [](CChannelDb& db) { return db.AddToFavList(9, 1); }},
        {"GroupAdd", [](CChannelDb& db) { return db.InsertFavGroup("News"); }},
        {"GroupRename", [](CChannelDb& db) { return db.RenameFavGroup("R\xE9name", 2); }},
        {"GroupDelete", [](CChannelDb& db) { return db.DeleteFavGroup(1); }},
};

// Every case opens a fresh sample and attaches the log before its write, so the log starts with no
// steps.
class UndoLogTest : public DbTest, public ::testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        OpenSample(SampleTarget::Veyra400);
        ASSERT_TRUE(UndoLogAttach(g_db));
    }
};

TEST_P(UndoLogTest, UndoRestoresEveryTableAndRedoTheChange)
{
    const std::string strBefore = Dump();
    ASSERT_GE(GetParam().write(m_db), 0);
    const std::string strAfter = Dump();
    // A write that changed nothing would let the undo checks below pass without testing anything.
    ASSERT_NE(strAfter, strBefore);
    ASSERT_TRUE(UndoLogCanUndo());

    EXPECT_EQ(UndoLogUndo(), 0);
    EXPECT_EQ(Dump(), strBefore);
    // One write is one step, so a single undo leaves nothing to undo.
    EXPECT_FALSE(UndoLogCanUndo());
    // The state at attach counts as saved, and undoing back to it is at saved again.
    EXPECT_TRUE(UndoLogAtSaved());

    EXPECT_EQ(UndoLogRedo(), 0);
    EXPECT_EQ(Dump(), strAfter);
    EXPECT_FALSE(UndoLogAtSaved());
    // And again: the entries that redo recorded undo it as well.
    EXPECT_EQ(UndoLogUndo(), 0);
    EXPECT_EQ(Dump(), strBefore);
}

// Each instance is named after its case's pszName.
INSTANTIATE_TEST_SUITE_P(Writes, UndoLogTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DbTest, UndoStepsFollowScopesAndTheSavedState)
{
    OpenSample(SampleTarget::Veyra400);
    ASSERT_TRUE(UndoLogAttach(g_db));
    const std::string strStart = Dump();
    {
        // Two statements without a transaction, one step.
        CUndoStep step;
        // Both renames share the CUndoStep, so the second undo below goes from strFirst straight
        // back to strStart.
        ASSERT_EQ(m_db.RenameFavGroup("One", 1), 0);
        ASSERT_EQ(m_db.RenameFavGroup("Two", 2), 0);
    }
    const std::string strFirst = Dump();
    ASSERT_EQ(m_db.DeleteSatellite(3), 0);  // its own transaction: a step
    // The state after the satellite delete becomes the saved one; the redos below must land on it
    // again.
    UndoLogMarkSaved();
    const std::string strSaved = Dump();
    {
        // A transaction that fails records nothing.
        CDbTransaction txn;
        // The transaction leaves scope without Commit, so the rename is rolled back and the log
        // gains no step: the dump and the saved mark stay as they were.
        ASSERT_EQ(m_db.RenameFavGroup("Gone", 3), 0);
    }
    EXPECT_EQ(Dump(), strSaved);
    EXPECT_TRUE(UndoLogAtSaved());

    // The first undo reverses only the satellite delete, back to strFirst.
    ASSERT_EQ(UndoLogUndo(), 0);
    EXPECT_EQ(Dump(), strFirst);
    EXPECT_FALSE(UndoLogAtSaved());
    ASSERT_EQ(UndoLogUndo(), 0);
    EXPECT_EQ(Dump(), strStart);
    EXPECT_EQ(UndoLogUndo(), 1);  // nothing left

    // Two redos replay both steps and reach the state that was marked saved.
    ASSERT_EQ(UndoLogRedo(), 0);
    ASSERT_EQ(UndoLogRedo(), 0);
    EXPECT_TRUE(UndoLogAtSaved());
    EXPECT_EQ(Dump(), strSaved);

    // A new change after an undo drops what could be redone.
    ASSERT_EQ(UndoLogUndo(), 0);
    ASSERT_EQ(m_db.RenameFavGroup("New", 4), 0);
    // After UndoLogCut the redo side is gone; the state now differs from the saved one, so AtSaved
    // is false even though a redo would once have reached it.
    UndoLogCut();
    EXPECT_FALSE(UndoLogCanRedo());
    EXPECT_FALSE(UndoLogAtSaved());
}

TEST_F(DbTest, UndoLogStaysOutOfTheSavedFile)
{
    OpenSample(SampleTarget::Veyra400);
    const std::string strSource = PathOf("sample-Veyra400.dat");
    CWorkingCopy copy;
    DbFileError error;
    ASSERT_TRUE(copy.Make(strSource, &error));
    InstallWorkingCopy(std::move(copy));
    // InstallWorkingCopy attaches the log by itself, with no UndoLogAttach call in this test.
    ASSERT_TRUE(UndoLogIsAttached());
    ASSERT_EQ(m_db.RenameFavGroup("Saved", 1), 0);
    ASSERT_TRUE(SaveWorkingDb(PathOf("saved.dat"), &error));
    CloseWorkingDb();
    EXPECT_FALSE(UndoLogIsAttached());

    OpenPath(PathOf("saved.dat"));
    // The saved file's schema holds no object whose name contains "undo", so nothing of the log
    // was written with the data.
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE '%undo%'"), 0);
    EXPECT_EQ(TextOf("SELECT name FROM FAVGRPInfo WHERE FAVGRP_ID = 1"), "Saved");
}

TEST_F(DbTest, UndoLogRefusesTablesWithoutRowid)
{
    OpenEmpty(SampleTarget::Veyra400);
    Sql("CREATE TABLE Extra (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID");
    // A table without rowid makes attach fail; the check below finds no object with the log's name
    // prefix in the temp schema, so a refused attach leaves nothing behind.
    EXPECT_FALSE(UndoLogAttach(g_db));
    EXPECT_FALSE(UndoLogCanUndo());
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'velmora_undo%'"), 0);
}

}  // namespace
