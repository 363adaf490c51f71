// The channel list's filter box at 19,999 channels, against the least work
// giving the same answer, measured in the same run. Run by hand:
// bench_channel_filter (offscreen; no display needed).
//
//   BM_FilterTyped      one character typed into an empty filter box: every
//                       row matched, the rows that do not match hidden, the
//                       list laid out and its first page painted (the folded
//                       texts already kept from an earlier keystroke)
//   BM_FilterFirstTyped the same on a freshly loaded list, folding every
//                       row's texts on the way
//   BM_FilterCleared    the filter emptied again: every row shown
//   BM_PlainMatchLoop   floor: a plain loop over the rows' folded texts,
//                       held in a vector, doing the same substring test
//
// The summary gives each ratio against the floor; what the user notices is
// the absolute time of BM_FilterTyped (well under 100 ms is no pause).

#include "bench_db.h"
#include "db/db_globals.h"
#include "editors/channels/channel_filter.h"
#include "editors/common/record_list_ctrl.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 19999;
// "a" keeps most rows; "#" hides every row, the most work for the view.
const QString kTexts[] = {QStringLiteral("a"), QStringLiteral("#")};

std::unique_ptr<CRecordListCtrl> g_pList;

void LoadList()
{
    g_pList->DeleteAllItems();
    g_pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    QCoreApplication::processEvents();
}

void BM_FilterTyped(benchmark::State& state)
{
    const QString& kTyped = kTexts[state.range(0)];
    CChannelFilter filter;
    filter.Apply(*g_pList, kTyped);  // the texts are folded once, as after a first keystroke
    filter.Apply(*g_pList, QString());
    QCoreApplication::processEvents();
    int nVisible = 0;
    for (auto _ : state) {
        nVisible = filter.Apply(*g_pList, kTyped);
        QCoreApplication::processEvents();
        state.PauseTiming();
        filter.Apply(*g_pList, QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["visible"] = nVisible;
}
BENCHMARK(BM_FilterTyped)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FilterFirstTyped(benchmark::State& state)
{
    const QString& kTyped = kTexts[0];
    for (auto _ : state) {
        CChannelFilter filter;
        filter.Apply(*g_pList, kTyped);
        QCoreApplication::processEvents();
        state.PauseTiming();
        filter.Apply(*g_pList, QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterFirstTyped)->Unit(benchmark::kMillisecond);

void BM_FilterCleared(benchmark::State& state)
{
    const QString& kTyped = kTexts[state.range(0)];
    CChannelFilter filter;
    for (auto _ : state) {
        state.PauseTiming();
        filter.Apply(*g_pList, kTyped);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        filter.Apply(*g_pList, QString());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterCleared)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainMatchLoop(benchmark::State& state)
{
    std::vector<QString> folded;
    for (int r = 0; r < g_pList->GetItemCount(); ++r)
        folded.push_back(CChannelFilter::Fold(
                g_pList->GetItemText(r, CChannelFilter::kServiceColumn) + QChar(0x1f) +
                g_pList->GetItemText(r, CChannelFilter::kProviderColumn) + QChar(0x1f) +
                g_pList->GetItemText(r, CChannelFilter::kSatelliteColumn)));
    const QString needle = CChannelFilter::Fold(kTexts[state.range(0)]);
    for (auto _ : state) {
        std::vector<char> hidden(folded.size());
        for (size_t i = 0; i < folded.size(); ++i)
            hidden[i] = folded[i].contains(needle) ? 0 : 1;
        benchmark::DoNotOptimize(hidden.data());
    }
}
BENCHMARK(BM_PlainMatchLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const bench::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.Path();
    const std::string strPath = (dir / "channels.dat").string();
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = kChannels;
    options.satellites = 24;
    options.tpsPerSatellite = 40;
    if (!bench::OpenSampleDb(strPath, options))
        return 1;
    g_pList = std::make_unique<CRecordListCtrl>();
    g_pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    g_pList->resize(1000, 700);
    g_pList->show();
    LoadList();

    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char* pszArg : {"/0", "/1"}) {
        const double dFloor = reporter.m_times[std::string("BM_PlainMatchLoop") + pszArg];
        for (const char* pszName : {"BM_FilterTyped", "BM_FilterFirstTyped", "BM_FilterCleared"}) {
            const std::string strName = pszName + std::string(pszArg);
            double dTime = reporter.m_times[strName];
            if (dTime <= 0)
                dTime = reporter.m_times[pszName];
            if (dFloor > 0 && dTime > 0 && (reporter.m_times.count(strName) || pszArg[1] == '0'))
                std::printf("%-24s / BM_PlainMatchLoop%s at %d rows: %6.2f\n", strName.c_str(),
                            pszArg, kChannels, dTime / dFloor);
        }
    }

    g_pList.reset();
    sqlite3_close(g_db);
    g_db = nullptr;
    return 0;
}
