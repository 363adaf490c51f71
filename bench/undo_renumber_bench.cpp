// What recording undo costs a Renumber: the channel list's rewrite of every
// channel (ListChannels, the records in reverse order, RewriteListedChannels)
// with the undo log attached, against the same rewrite without it, at 5,000
// and 19,999 channels, in the same run. Run by hand:
// bench_undo_renumber [--benchmark_repetitions=3].
//
// The log starts empty before each timed rewrite (outside the timing), so
// each iteration records one whole step, as the user's first Renumber does.

#include "bench_db.h"
#include "db/channel_db.h"
#include "db/undo_log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bench::Databases* g_pDatabases = nullptr;

bool RenumberReversed(CChannelDb& db, int nChannels)
{
    ChannelRecord* pList = nullptr;
    const int nCount = db.ListChannels(&pList);
    std::vector<ChannelRecord> renumbered(pList, pList + std::max(nCount, 0));
    delete[] pList;
    std::reverse(renumbered.begin(), renumbered.end());
    for (std::size_t i = 0; i < renumbered.size(); ++i)
        renumbered[i].ch_order = static_cast<int32_t>(i + 1);
    return nCount == nChannels && db.RewriteListedChannels(renumbered.data(), nCount) == 0;
}

void BM_RenumberWithUndo(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    CChannelDb db;
    g_pDatabases->Use(nChannels);
    if (!UndoLogAttach(g_db)) {
        state.SkipWithError("no undo log");
        return;
    }
    for (auto _ : state) {
        if (!RenumberReversed(db, nChannels) || !UndoLogCanUndo())
            state.SkipWithError("Renumber failed");
        state.PauseTiming();
        UndoLogAttach(g_db);
        state.ResumeTiming();
    }
    UndoLogDetach(true);
}

void BM_RenumberWithoutUndo(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    CChannelDb db;
    g_pDatabases->Use(nChannels);
    UndoLogDetach(true);
    for (auto _ : state) {
        if (!RenumberReversed(db, nChannels))
            state.SkipWithError("Renumber failed");
    }
}

void Sizes(benchmark::internal::Benchmark* pBench)
{
    for (int n : bench::kSizes)
        pBench->Arg(n);
    pBench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RenumberWithUndo)->Apply(Sizes);
BENCHMARK(BM_RenumberWithoutUndo)->Apply(Sizes);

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
    reporter.PrintRatio("Renumber recording undo", "BM_RenumberWithUndo", "BM_RenumberWithoutUndo",
                        2.0);
    g_pDatabases = nullptr;
    return 0;
}
