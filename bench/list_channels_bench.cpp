// The channel list's reads against their floors, at 5,000 and 19,999
// channels. Run by hand: bench_list_channels [--benchmark_repetitions=3].
//
// - ListChannels against one prepared query stepping the same rows and
//   reading every column once (no records).
// - ListChannelRows, what the list fills from (channels with their
//   satellite, transponder and provider parts), against one prepared joined
//   query stepping the same rows and reading the same cells. The floor joins
//   by id and so assumes unique ids, as the generated databases have them.
//
// A list read hands its rows over in fresh memory, which the floors do not
// need; where first touches of memory are dear (virtual machines) that shows
// in the ratio at 19,999 channels. Running with MALLOC_MMAP_THRESHOLD_ and
// MALLOC_TRIM_THRESHOLD_ set high (glibc then keeps freed memory) shows the
// share of the reads themselves.

#include "bench_db.h"
#include "db/channel_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Steps a prepared statement to its end, touching every cell of every row
// the way a reader must: numbers as integers, texts as bytes.
int StepAll(sqlite3_stmt* pStmt, benchmark::State& state)
{
    int nRows = 0;
    int nCols = sqlite3_column_count(pStmt);
    int64_t nSum = 0;
    while (sqlite3_step(pStmt) == SQLITE_ROW) {
        for (int c = 0; c < nCols; ++c) {
            if (sqlite3_column_type(pStmt, c) == SQLITE_TEXT) {
                nSum += sqlite3_column_bytes(pStmt, c);
                benchmark::DoNotOptimize(sqlite3_column_text(pStmt, c));
            } else {
                nSum += sqlite3_column_int(pStmt, c);
            }
        }
        ++nRows;
    }
    benchmark::DoNotOptimize(nSum);
    if (sqlite3_reset(pStmt) != SQLITE_OK) {
        state.SkipWithError("query failed");
    }
    return nRows;
}

// The floor of a list read: the query prepared once, then only stepped.
void RunFloor(benchmark::State& state, const char* pszSql)
{
    const int nChannels = bench::Rows(state);
    sqlite3* pDb = bench::UseDb(nChannels);
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(pDb));
        return;
    }
    for (auto _ : state) {
        if (StepAll(pStmt, state) != nChannels) {
            state.SkipWithError("unexpected row count");
        }
    }
    sqlite3_finalize(pStmt);
}

void BM_ListChannels(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    bench::UseDb(nChannels);
    CChannelDb db;
    for (auto _ : state) {
        ChannelRecord* pList = nullptr;
        if (db.ListChannels(&pList) != nChannels) {
            state.SkipWithError("ListChannels failed");
        }
        benchmark::DoNotOptimize(pList);
        delete[] pList;
    }
}

void BM_ListChannelsFloor(benchmark::State& state)
{
    RunFloor(state, "SELECT * FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order ASC");
}

void BM_ListChannelRows(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    bench::UseDb(nChannels);
    CChannelDb db;
    for (auto _ : state) {
        ChannelRowRecord* pList = nullptr;
        if (db.ListChannelRows(&pList) != nChannels) {
            state.SkipWithError("ListChannelRows failed");
        }
        benchmark::DoNotOptimize(pList);
        delete[] pList;
    }
}

void BM_ListChannelRowsFloor(benchmark::State& state)
{
    RunFloor(state, "SELECT c.*, s.Name, n.Symbol_Rate, n.Frequency, n.POL, p.provider_name "
                    "FROM ChannelInfo c "
                    "LEFT JOIN SATInfo s ON s.SAT_ID = c.sat_id "
                    "LEFT JOIN NITInfo n ON n.NIT_ID = c.nit_id "
                    "LEFT JOIN SDTInfo p ON p.SDT_ID = c.SDT_ID "
                    "WHERE c.ch_id < 20000 ORDER BY c.ch_order ASC");
}

BENCHMARK(BM_ListChannels)->Apply(bench::Sizes);
BENCHMARK(BM_ListChannelsFloor)->Apply(bench::Sizes);
BENCHMARK(BM_ListChannelRows)->Apply(bench::Sizes);
BENCHMARK(BM_ListChannelRowsFloor)->Apply(bench::Sizes);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithDatabases(&argc, argv, [](const bench::TimesReporter& reporter) {
        reporter.PrintRatio("ListChannels", "BM_ListChannels", "BM_ListChannelsFloor", 2.0);
        reporter.PrintRatio("list fill (ListChannelRows)", "BM_ListChannelRows",
                            "BM_ListChannelRowsFloor", 3.0);
    });
}
