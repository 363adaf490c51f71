// The channel list's writes against their floors, from 5,000 to 19,999
// channels. Run by hand: bench_channel_edits [--benchmark_repetitions=3].
//
// - Delete: every second channel selected (2,500 of 5,000; 10,000 of
//   19,999), DeleteChannels against the same set-based statements alone,
//   prepared once (the ids into a temporary table, one DELETE per table),
//   each in its own transaction with its commit. The database is put back
//   between iterations, outside the timing.
// - Renumber: RenumberListedChannels with the list's ids in their new order
//   against the least work giving the same file (bench::RenumberFloor: the
//   same rows written again, set-based, with bare statements). Renumbering
//   deletes and inserts the listed rows (their insert is what a failure
//   stops, and a table's triggers see), so updating ch_order alone is not
//   the same result; it is shown for comparison, as is writing the rows
//   again through the client. Every run alternates between the reverse
//   order and the original one, so every iteration changes every number.

#include "bench_db.h"
#include "db/channel_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<uint16_t> SelectEverySecond(sqlite3* pDb)
{
    std::vector<uint16_t> ids;
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order",
                       -1, &pStmt, nullptr);
    for (int i = 0; sqlite3_step(pStmt) == SQLITE_ROW; ++i) {
        if (i % 2 == 0) {
            ids.push_back(static_cast<uint16_t>(sqlite3_column_int(pStmt, 0)));
        }
    }
    sqlite3_finalize(pStmt);
    return ids;
}

void BM_DeleteChannels(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    const std::vector<uint16_t> ids = SelectEverySecond(pDb);
    CChannelDb db;
    for (auto _ : state) {
        if (db.DeleteChannels(ids.data(), static_cast<int>(ids.size())) != 0) {
            state.SkipWithError("DeleteChannels failed");
        }
        state.PauseTiming();
        bench::RestoreDb(nChannels);
        state.ResumeTiming();
    }
    state.counters["selected"] = static_cast<double>(ids.size());
}

void BM_DeleteChannelsFloor(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    const std::vector<uint16_t> ids = SelectEverySecond(pDb);
    sqlite3_exec(pDb, "CREATE TEMP TABLE IF NOT EXISTS bench_selection (ch_id INTEGER PRIMARY KEY)",
                 nullptr, nullptr, nullptr);
    bench::Prepared stmts(pDb);
    sqlite3_stmt* pBegin = stmts.Add("BEGIN");
    sqlite3_stmt* pCommit = stmts.Add("COMMIT");
    sqlite3_stmt* pInsert = stmts.Add("INSERT OR IGNORE INTO temp.bench_selection VALUES (?)");
    sqlite3_stmt* const deletes[] = {
            stmts.Add("DELETE FROM ChannelInfo WHERE ch_id IN (SELECT ch_id FROM "
                      "temp.bench_selection)"),
            stmts.Add("DELETE FROM ScheduleInfo WHERE ch_id IN (SELECT ch_id FROM "
                      "temp.bench_selection)"),
            stmts.Add("DELETE FROM ScrambleInfo WHERE ch_id IN (SELECT ch_id FROM "
                      "temp.bench_selection)"),
            stmts.Add("DELETE FROM FAVListInfo WHERE ch_id IN (SELECT ch_id FROM "
                      "temp.bench_selection)"),
            stmts.Add("DELETE FROM temp.bench_selection"),
    };
    for (auto _ : state) {
        bool bOk = bench::Run(pBegin);
        for (uint16_t nId : ids) {
            sqlite3_bind_int(pInsert, 1, nId);
            bOk = bench::Run(pInsert) && bOk;
        }
        for (sqlite3_stmt* pDelete : deletes) {
            bOk = bench::Run(pDelete) && bOk;
        }
        if (!bench::Run(pCommit) || !bOk) {
            state.SkipWithError("set-based delete failed");
        }
        state.PauseTiming();
        bench::RestoreDb(nChannels);
        state.ResumeTiming();
    }
}

void BM_Renumber(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    std::vector<uint16_t> ids = bench::ListedIds(pDb);
    CChannelDb db;
    for (auto _ : state) {
        std::reverse(ids.begin(), ids.end());
        if (db.RenumberListedChannels(ids.data(), static_cast<int>(ids.size())) != 0) {
            state.SkipWithError("Renumber failed");
        }
    }
}

void BM_RenumberFloor(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    std::vector<uint16_t> ids = bench::ListedIds(pDb);
    bench::RenumberFloor floor(pDb);
    for (auto _ : state) {
        std::reverse(ids.begin(), ids.end());
        if (!floor.Run(ids)) {
            state.SkipWithError("set-based rewrite failed");
        }
    }
}

// The other way to write the same rows again, for comparison: read them
// out, delete them, insert each with its cells bound (what Renumber did
// before, through records). Every cell is read and bound by its type, so
// the file comes out the same.
void BM_RenumberThroughClient(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    std::vector<uint16_t> ids = bench::ListedIds(pDb);
    bench::Prepared stmts(pDb);
    sqlite3_stmt* pBegin = stmts.Add("BEGIN");
    sqlite3_stmt* pCommit = stmts.Add("COMMIT");
    sqlite3_stmt* pRead = stmts.Add("SELECT * FROM ChannelInfo WHERE ch_id < 20000");
    sqlite3_stmt* pDelete = stmts.Add("DELETE FROM ChannelInfo WHERE ch_id < 20000");
    sqlite3_stmt* pInsert = stmts.Add("INSERT INTO ChannelInfo VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    constexpr int kColumns = 20;
    constexpr int kOrderColumn = 18;
    std::vector<sqlite3_value*> cells;
    std::vector<int> rowOf(20000, -1);
    for (auto _ : state) {
        std::reverse(ids.begin(), ids.end());
        bool bOk = bench::Run(pBegin);
        int nRow = 0;
        while (sqlite3_step(pRead) == SQLITE_ROW) {
            for (int c = 0; c < kColumns; ++c) {
                cells.push_back(sqlite3_value_dup(sqlite3_column_value(pRead, c)));
            }
            rowOf[static_cast<std::size_t>(sqlite3_column_int(pRead, 0))] = nRow++;
        }
        sqlite3_reset(pRead);
        bOk = bench::Run(pDelete) && bOk;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int nFirst = rowOf[ids[i]] * kColumns;
            for (int c = 0; c < kColumns; ++c) {
                if (c == kOrderColumn) {
                    sqlite3_bind_int(pInsert, c + 1, static_cast<int>(i + 1));
                } else {
                    sqlite3_bind_value(pInsert, c + 1, cells[static_cast<std::size_t>(nFirst + c)]);
                }
            }
            bOk = bench::Run(pInsert) && bOk;
        }
        for (sqlite3_value* pValue : cells) {
            sqlite3_value_free(pValue);
        }
        cells.clear();
        if (!bench::Run(pCommit) || !bOk) {
            state.SkipWithError("rewrite through the client failed");
        }
    }
}

// Not a floor: only ch_order updated in place (the rows are not written
// again, no insert runs), to show what the rewrite itself costs.
void BM_RenumberOrderOnly(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    sqlite3_exec(pDb,
                 "CREATE TEMP TABLE IF NOT EXISTS bench_order (ch_id INTEGER PRIMARY KEY, "
                 "ch_order INTEGER)",
                 nullptr, nullptr, nullptr);
    std::vector<uint16_t> ids = bench::ListedIds(pDb);
    bench::Prepared stmts(pDb);
    sqlite3_stmt* pBegin = stmts.Add("BEGIN");
    sqlite3_stmt* pCommit = stmts.Add("COMMIT");
    sqlite3_stmt* pClear = stmts.Add("DELETE FROM temp.bench_order");
    sqlite3_stmt* pInsert = stmts.Add("INSERT INTO temp.bench_order VALUES (?, ?)");
    sqlite3_stmt* pUpdate = stmts.Add("UPDATE ChannelInfo SET ch_order = o.ch_order FROM "
                                      "temp.bench_order o WHERE ChannelInfo.ch_id = o.ch_id");
    for (auto _ : state) {
        std::reverse(ids.begin(), ids.end());
        bool bOk = bench::Run(pBegin) && bench::Run(pClear);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            sqlite3_bind_int(pInsert, 1, ids[i]);
            sqlite3_bind_int(pInsert, 2, static_cast<int>(i + 1));
            bOk = bench::Run(pInsert) && bOk;
        }
        bOk = bench::Run(pUpdate) && bOk;
        if (!bench::Run(pCommit) || !bOk) {
            state.SkipWithError("order update failed");
        }
    }
}

BENCHMARK(BM_DeleteChannels)->Apply(bench::Sizes);
BENCHMARK(BM_DeleteChannelsFloor)->Apply(bench::Sizes);
BENCHMARK(BM_Renumber)->Apply(bench::Sizes);
BENCHMARK(BM_RenumberFloor)->Apply(bench::Sizes);
BENCHMARK(BM_RenumberThroughClient)->Apply(bench::Sizes);
BENCHMARK(BM_RenumberOrderOnly)->Apply(bench::Sizes);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithDatabases(&argc, argv, [](const bench::TimesReporter& reporter) {
        reporter.PrintRatio("delete every second channel", "BM_DeleteChannels",
                            "BM_DeleteChannelsFloor", 3.0);
        reporter.PrintRatio("Renumber", "BM_Renumber", "BM_RenumberFloor", 2.0);
        reporter.PrintRatio("  (floor through the client)", "BM_RenumberThroughClient",
                            "BM_RenumberFloor", 0.0);
        reporter.PrintRatio("  (ch_order only, not a floor)", "BM_RenumberOrderOnly",
                            "BM_RenumberFloor", 0.0);
    });
}
