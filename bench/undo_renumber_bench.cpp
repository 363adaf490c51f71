// What recording undo costs a Renumber: the channel list's rewrite of every
// channel (RenumberListedChannels, the listed ids in reverse order) with the
// undo log attached, against the same rewrite without it, from 5,000 to
// 19,999 channels, in the same run. Run by hand:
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

// Renumber's write (RenumberListedChannels) with the listed channels in
// reverse order.
bool RenumberReversed(CChannelDb& db, int nChannels)
{
    std::vector<uint16_t> ids = bench::ListedIds(g_db);
    std::reverse(ids.begin(), ids.end());
    return static_cast<int>(ids.size()) == nChannels &&
           db.RenumberListedChannels(ids.data(), nChannels) == 0;
}

void BM_RenumberWithUndo(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    CChannelDb db;
    bench::UseDb(nChannels);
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
    const int nChannels = bench::Rows(state);
    CChannelDb db;
    bench::UseDb(nChannels);
    UndoLogDetach(true);
    for (auto _ : state) {
        if (!RenumberReversed(db, nChannels))
            state.SkipWithError("Renumber failed");
    }
}

BENCHMARK(BM_RenumberWithUndo)->Apply(bench::Sizes);
BENCHMARK(BM_RenumberWithoutUndo)->Apply(bench::Sizes);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithDatabases(&argc, argv, [](const bench::TimesReporter& reporter) {
        reporter.PrintRatio("Renumber recording undo", "BM_RenumberWithUndo",
                            "BM_RenumberWithoutUndo", 2.0);
    });
}
