// The channel list's writes against their floors, at 5,000 and 19,999
// channels. Run by hand: bench_channel_edits [--benchmark_repetitions=3].
//
// - Delete: every second channel selected (2,500 of 5,000; 10,000 of
//   19,999), DeleteChannels against the same set-based statements alone,
//   prepared once (the ids into a temporary table, one DELETE per table),
//   each in its own transaction with its commit. The database is put back
//   between iterations, outside the timing.
// - Renumber: what the channel list does (ListChannels, the records in the
//   list's new order, RewriteListedChannels) against the set-based rewrite
//   of the numbers: the new order into a temporary table and one UPDATE of
//   ch_order, in a transaction. Both alternate between the reverse order and
//   the original one, so every iteration changes every number.

#include "bench_db.h"
#include "db/channel_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bench::Databases* g_pDatabases = nullptr;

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

// Prepared statements of a floor, finalized together.
class Prepared {
public:
    explicit Prepared(sqlite3* pDb) : m_pDb(pDb) {}
    ~Prepared()
    {
        for (sqlite3_stmt* p : m_stmts) {
            sqlite3_finalize(p);
        }
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    sqlite3_stmt* Add(const char* pszSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", pszSql, sqlite3_errmsg(m_pDb));
            std::exit(1);
        }
        m_stmts.push_back(pStmt);
        return pStmt;
    }

private:
    sqlite3* m_pDb;
    std::vector<sqlite3_stmt*> m_stmts;
};

bool Run(sqlite3_stmt* pStmt)
{
    int rc = sqlite3_step(pStmt);
    sqlite3_reset(pStmt);
    return rc == SQLITE_DONE;
}

void BM_DeleteChannels(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    sqlite3* pDb = g_pDatabases->Use(nChannels);
    const std::vector<uint16_t> ids = SelectEverySecond(pDb);
    CChannelDb db;
    for (auto _ : state) {
        if (db.DeleteChannels(ids.data(), static_cast<int>(ids.size())) != 0) {
            state.SkipWithError("DeleteChannels failed");
        }
        state.PauseTiming();
        g_pDatabases->Restore(nChannels);
        state.ResumeTiming();
    }
    state.counters["selected"] = static_cast<double>(ids.size());
}

void BM_DeleteChannelsFloor(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    sqlite3* pDb = g_pDatabases->Use(nChannels);
    const std::vector<uint16_t> ids = SelectEverySecond(pDb);
    sqlite3_exec(pDb, "CREATE TEMP TABLE IF NOT EXISTS bench_selection (ch_id INTEGER PRIMARY KEY)",
                 nullptr, nullptr, nullptr);
    Prepared stmts(pDb);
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
        bool bOk = Run(pBegin);
        for (uint16_t nId : ids) {
            sqlite3_bind_int(pInsert, 1, nId);
            bOk = Run(pInsert) && bOk;
        }
        for (sqlite3_stmt* pDelete : deletes) {
            bOk = Run(pDelete) && bOk;
        }
        if (!Run(pCommit) || !bOk) {
            state.SkipWithError("set-based delete failed");
        }
        state.PauseTiming();
        g_pDatabases->Restore(nChannels);
        state.ResumeTiming();
    }
}

void BM_Renumber(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    g_pDatabases->Use(nChannels);
    CChannelDb db;
    for (auto _ : state) {
        ChannelRecord* pList = nullptr;
        const int nCount = db.ListChannels(&pList);
        // The list's rows in their new order (reversed), numbered 1..N.
        std::vector<ChannelRecord> renumbered(pList, pList + std::max(nCount, 0));
        delete[] pList;
        std::reverse(renumbered.begin(), renumbered.end());
        for (std::size_t i = 0; i < renumbered.size(); ++i) {
            renumbered[i].ch_order = static_cast<int32_t>(i + 1);
        }
        if (nCount != nChannels || db.RewriteListedChannels(renumbered.data(), nCount) != 0) {
            state.SkipWithError("Renumber failed");
        }
    }
}

void BM_RenumberFloor(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    sqlite3* pDb = g_pDatabases->Use(nChannels);
    sqlite3_exec(pDb,
                 "CREATE TEMP TABLE IF NOT EXISTS bench_order (ch_id INTEGER PRIMARY KEY, "
                 "ch_order INTEGER)",
                 nullptr, nullptr, nullptr);
    // The list's order as the floor gets it: ids in display order.
    std::vector<int> order;
    {
        sqlite3_stmt* pStmt = nullptr;
        sqlite3_prepare_v2(pDb,
                           "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order",
                           -1, &pStmt, nullptr);
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            order.push_back(sqlite3_column_int(pStmt, 0));
        }
        sqlite3_finalize(pStmt);
    }
    Prepared stmts(pDb);
    sqlite3_stmt* pBegin = stmts.Add("BEGIN");
    sqlite3_stmt* pCommit = stmts.Add("COMMIT");
    sqlite3_stmt* pClear = stmts.Add("DELETE FROM temp.bench_order");
    sqlite3_stmt* pInsert = stmts.Add("INSERT INTO temp.bench_order VALUES (?, ?)");
    sqlite3_stmt* pUpdate = stmts.Add("UPDATE ChannelInfo SET ch_order = o.ch_order FROM "
                                      "temp.bench_order o WHERE ChannelInfo.ch_id = o.ch_id");
    for (auto _ : state) {
        std::reverse(order.begin(), order.end());
        bool bOk = Run(pBegin) && Run(pClear);
        for (std::size_t i = 0; i < order.size(); ++i) {
            sqlite3_bind_int(pInsert, 1, order[i]);
            sqlite3_bind_int(pInsert, 2, static_cast<int>(i + 1));
            bOk = Run(pInsert) && bOk;
        }
        bOk = Run(pUpdate) && bOk;
        if (!Run(pCommit) || !bOk) {
            state.SkipWithError("set-based rewrite failed");
        }
    }
}

void Sizes(benchmark::internal::Benchmark* pBench)
{
    for (int n : bench::kSizes) {
        pBench->Arg(n);
    }
    pBench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DeleteChannels)->Apply(Sizes);
BENCHMARK(BM_DeleteChannelsFloor)->Apply(Sizes);
BENCHMARK(BM_Renumber)->Apply(Sizes);
BENCHMARK(BM_RenumberFloor)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::Databases databases;
    g_pDatabases = &databases;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    reporter.PrintRatio("delete every second channel", "BM_DeleteChannels",
                        "BM_DeleteChannelsFloor", 3.0);
    reporter.PrintRatio("Renumber", "BM_Renumber", "BM_RenumberFloor", 2.0);
    g_pDatabases = nullptr;
    return 0;
}
