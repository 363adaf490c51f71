// Applying the order of a reference database to 19,999 listed channels,
// against a plain loop over the same rows, measured in the same run. Run by
// hand: bench_order_reference (offscreen; no display needed). The reference
// is the same channels in another order.
//
//   BM_MatchAndReorder  every listed channel matched to the reference (the
//                       three rules, the first one finding all here), the
//                       new order made and the list's rows put in it, laid
//                       out again
//   BM_ReadAndApply     the same, reading both files' keys first (what the
//                       user waits for after choosing the file)
//   BM_PlainLoop        floor: a loop over the rows looking each one's id up
//                       in a hash of the reference's positions, then sorting
//                       the row indexes by them

#include "bench_db.h"
#include "db/db_globals.h"
#include "db/order_source.h"
#include "editors/channels/order_matcher.h"
#include "editors/common/record_list_ctrl.h"
#include "sample_db.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kChannels = 19999;

std::unique_ptr<CRecordListCtrl> g_pList;
std::string g_strReference;
std::vector<OrderChannel> g_rows;
std::vector<OrderChannel> g_reference;

std::vector<OrderChannel> RowKeys(const std::vector<OrderChannel>& fromFile)
{
    std::unordered_map<int, size_t> byId;
    for (size_t i = 0; i < fromFile.size(); ++i)
        byId.emplace(fromFile[i].nChId, i);
    std::vector<OrderChannel> rows;
    rows.reserve(static_cast<size_t>(g_pList->GetItemCount()));
    for (int r = 0; r < g_pList->GetItemCount(); ++r)
        rows.push_back(fromFile[byId.at(g_pList->GetItemData(r))]);
    return rows;
}

void Apply(const std::vector<OrderChannel>& rows, const std::vector<OrderChannel>& reference)
{
    COrderMatcher matcher(reference);
    std::vector<int> refOfRow(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        refOfRow[r] = matcher.Match(rows[r]);
    g_pList->ReorderRows(COrderMatcher::NewOrder(refOfRow));
    QCoreApplication::processEvents();
}

// Puts the list back in file order between iterations.
void Reload()
{
    g_pList->DeleteAllItems();
    g_pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    QCoreApplication::processEvents();
}

void BM_MatchAndReorder(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reload();
        const std::vector<OrderChannel> rows = RowKeys(g_rows);
        state.ResumeTiming();
        Apply(rows, g_reference);
    }
}
BENCHMARK(BM_MatchAndReorder)->Unit(benchmark::kMillisecond);

void BM_ReadAndApply(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reload();
        state.ResumeTiming();
        COrderSource source;
        std::vector<OrderChannel> fromFile;
        std::vector<OrderChannel> reference;
        source.ReadChannels(&fromFile, g_db);
        if (!source.Open(g_strReference, nullptr) || source.ReadChannels(&reference) < 0) {
            state.SkipWithError("cannot read the reference");
            return;
        }
        Apply(RowKeys(fromFile), reference);
    }
}
BENCHMARK(BM_ReadAndApply)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state)
{
    std::vector<int> ids;
    for (const OrderChannel& ch : g_rows)
        ids.push_back(ch.nChId);
    for (auto _ : state) {
        std::unordered_map<int, int> position;
        position.reserve(g_reference.size());
        for (size_t i = 0; i < g_reference.size(); ++i)
            position.emplace(g_reference[i].nChId, static_cast<int>(i));
        std::vector<int> key(ids.size());
        for (size_t r = 0; r < ids.size(); ++r)
            key[r] = position.at(ids[r]);
        std::vector<int> order(ids.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&key](int a, int b) {
            return key[static_cast<size_t>(a)] < key[static_cast<size_t>(b)];
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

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
    g_strReference = (dir / "reference.dat").string();
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = kChannels;
    options.satellites = 24;
    options.tpsPerSatellite = 40;
    if (!bench::OpenSampleDb(strPath, options))
        return 1;
    std::string strError;
    sqlite3* pRef = nullptr;
    if (!WriteSampleDb(g_strReference, options, &strError) ||
        sqlite3_open(g_strReference.c_str(), &pRef) != SQLITE_OK ||
        sqlite3_exec(pRef, "UPDATE ChannelInfo SET ch_order = (ch_id * 7919) % 20011", nullptr,
                     nullptr, nullptr) != SQLITE_OK ||
        sqlite3_close(pRef) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", g_strReference.c_str(), strError.c_str());
        return 1;
    }
    COrderSource source;
    source.ReadChannels(&g_rows, g_db);
    if (!source.Open(g_strReference, nullptr) || source.ReadChannels(&g_reference) < 0) {
        std::fprintf(stderr, "cannot read the reference\n");
        return 1;
    }
    g_pList = std::make_unique<CRecordListCtrl>();
    g_pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    g_pList->resize(1000, 700);
    g_pList->show();
    Reload();

    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double dFloor = reporter.m_times["BM_PlainLoop"];
    for (const char* pszName : {"BM_MatchAndReorder", "BM_ReadAndApply"}) {
        const double dTime = reporter.m_times[pszName];
        if (dFloor > 0 && dTime > 0)
            std::printf("%-20s / BM_PlainLoop at %d channels: %6.2f\n", pszName, kChannels,
                        dTime / dFloor);
    }

    g_pList.reset();
    sqlite3_close(g_db);
    g_db = nullptr;
    return 0;
}
