// The channel list as the user waits for it, at 5,000 and 19,999 channels,
// each against the least work giving the same result, measured in the same
// run. Run by hand: bench_record_list (offscreen; no display needed).
//
//   BM_ListFill          empty the shown list, fill it from the database
//                        (channels with their satellite, tuning and
//                        provider), lay it out and paint the first page
//   BM_JoinedQuery       floor: one prepared joined query returning the same
//                        rows, every column read
//   BM_HeaderSortText    a header click on "Service" from fill order: the
//                        sorter reads the keys, sorts, reorders the rows, and
//                        the view lays its rows out again (the repaint of the
//                        visible page, the same for any order, is left out)
//   BM_HeaderSortNumber  the same on "SID", a numeric column
//   BM_StdSortText /     floor: the same keys made (copied from a vector of
//   BM_StdSortNumber     them read beforehand) and std::sort with the same
//                        comparison
//
// The summary gives each ratio against its floor (limits: fill 3, sort 2)
// and the growth from 5,000 to 19,999 (linear is 4.0, n log n about 4.6).

#include "db/db_globals.h"
#include "editors/common/list_sorter.h"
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
#include <string>
#include <vector>

namespace {

constexpr int kSmall = 5000;
constexpr int kLarge = 19999;
constexpr int kServiceColumn = 1;
constexpr int kSidColumn = 7;

std::map<int, std::string> g_paths;  // channel count -> database file

// Opens g_db on the database of nChannels channels.
bool OpenDb(int nChannels)
{
    if (g_db) {
        sqlite3_close(g_db);
        g_db = nullptr;
    }
    return sqlite3_open(g_paths[nChannels].c_str(), &g_db) == SQLITE_OK;
}

std::unique_ptr<CRecordListCtrl> ShownChannelList()
{
    auto pList = std::make_unique<CRecordListCtrl>();
    pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    pList->resize(1000, 700);
    pList->show();
    QCoreApplication::processEvents();
    return pList;
}

void BM_ListFill(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    if (!OpenDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto pList = ShownChannelList();
    for (auto _ : state) {
        pList->DeleteAllItems();
        pList->LoadRecords(CRecordListCtrl::kLoadChannels);
        QCoreApplication::processEvents();  // layout and the first page painted
        if (pList->GetItemCount() != nChannels)
            state.SkipWithError("the list does not hold every channel");
    }
}
BENCHMARK(BM_ListFill)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_JoinedQuery(benchmark::State& state)
{
    const int nChannels = static_cast<int>(state.range(0));
    if (!OpenDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    constexpr const char* kSql =
            "SELECT c.ch_id, c.ch_order, c.name, c.media_mode, s.Name, t.frequency, "
            "t.symbol_rate, t.pol, c.pg_id, c.video_pid, c.audio_pid, c.pcr_pid, c.pmt_pid, "
            "c.lock, c.cas_type, c.hide, p.provider_name "
            "FROM ChannelInfo c LEFT JOIN SATInfo s ON s.SAT_ID = c.sat_id "
            "LEFT JOIN NITInfo t ON t.NIT_ID = c.nit_id "
            "LEFT JOIN SDTInfo p ON p.SDT_ID = c.SDT_ID "
            "WHERE c.ch_id < 20000 ORDER BY c.ch_order ASC";
    for (auto _ : state) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(g_db, kSql, -1, &pStmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(g_db));
            break;
        }
        int nRows = 0;
        long long nSum = 0;
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            for (int c = 0; c < 17; ++c) {
                if (c == 2 || c == 4 || c == 16) {
                    const unsigned char* pText = sqlite3_column_text(pStmt, c);
                    nSum += pText ? pText[0] : 0;
                } else {
                    nSum += sqlite3_column_int(pStmt, c);
                }
            }
            ++nRows;
        }
        sqlite3_finalize(pStmt);
        benchmark::DoNotOptimize(nSum);
        if (nRows != nChannels)
            state.SkipWithError("the query does not return every channel");
    }
}
BENCHMARK(BM_JoinedQuery)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// A filled, shown list put back in fill order (by "No") before each click.
void HeaderSort(benchmark::State& state, int nColumn, bool bNumeric)
{
    const int nChannels = static_cast<int>(state.range(0));
    if (!OpenDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto pList = ShownChannelList();
    pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        {
            CListSorter restore(*pList, 0, true);
            restore.Sort(true);
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();

        CListSorter sorter(*pList, nColumn, bNumeric);
        sorter.Sort(true);
        pList->doItemsLayout();  // the view's own relayout; the repaint is left out
    }
}

void BM_HeaderSortText(benchmark::State& state)
{
    HeaderSort(state, kServiceColumn, false);
}
BENCHMARK(BM_HeaderSortText)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_HeaderSortNumber(benchmark::State& state)
{
    HeaderSort(state, kSidColumn, true);
}
BENCHMARK(BM_HeaderSortNumber)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The keys of one column in fill order, read from a filled list.
std::vector<std::string> TextKeys(int nChannels, int nColumn)
{
    std::vector<std::string> keys;
    if (!OpenDb(nChannels))
        return keys;
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    list.LoadRecords(CRecordListCtrl::kLoadChannels);
    for (int r = 0; r < list.GetItemCount(); ++r)
        keys.push_back(list.GetItemText(r, nColumn).toLatin1().toStdString());
    return keys;
}

void BM_StdSortText(benchmark::State& state)
{
    const std::vector<std::string> keys =
            TextKeys(static_cast<int>(state.range(0)), kServiceColumn);
    for (auto _ : state) {
        std::vector<std::string> work = keys;  // the keys made: one copy of each
        std::sort(work.begin(), work.end(), [](const std::string& a, const std::string& b) {
            return CListSorter::CompareNoCase(a, b) < 0;
        });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortText)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_StdSortNumber(benchmark::State& state)
{
    std::vector<int> keys;
    for (const std::string& key : TextKeys(static_cast<int>(state.range(0)), kSidColumn))
        keys.push_back(std::atoi(key.c_str()));
    for (auto _ : state) {
        std::vector<int> work = keys;
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortNumber)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Time(const std::string& strName, int nArg) const
    {
        const auto it = m_times.find(strName + "/" + std::to_string(nArg));
        return it == m_times.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_times;
};

void PrintRatio(const RatioReporter& reporter, const char* pszMeasured, const char* pszFloor,
                double dLimit)
{
    for (int n : {kSmall, kLarge}) {
        const double dMeasured = reporter.Time(pszMeasured, n);
        const double dFloor = reporter.Time(pszFloor, n);
        if (dMeasured <= 0 || dFloor <= 0)
            continue;
        const double dRatio = dMeasured / dFloor;
        std::printf("%-20s / %-16s at %5d: %5.2f (limit %.1f) %s\n", pszMeasured, pszFloor, n,
                    dRatio, dLimit, dRatio <= dLimit ? "OK" : "OVER");
    }
    const double dSmall = reporter.Time(pszMeasured, kSmall);
    const double dLarge = reporter.Time(pszMeasured, kLarge);
    if (dSmall > 0 && dLarge > 0)
        std::printf("%-20s growth %d -> %d: %.2fx (linear 4.0)\n", pszMeasured, kSmall, kLarge,
                    dLarge / dSmall);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::string strTemplate =
            (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    std::vector<char> dir(strTemplate.begin(), strTemplate.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    for (int n : {kSmall, kLarge}) {
        const std::string strPath =
                std::string(dir.data()) + "/channels" + std::to_string(n) + ".dat";
        SampleDbOptions options;
        options.target = SampleTarget::Veyra400;
        options.channels = n;
        options.satellites = 24;
        options.tpsPerSatellite = 40;
        std::string strError;
        if (!WriteSampleDb(strPath, options, &strError)) {
            std::fprintf(stderr, "cannot write %s: %s\n", strPath.c_str(), strError.c_str());
            return 1;
        }
        g_paths[n] = strPath;
    }
    g_nTarget = kTargetVeyra400;
    g_bChannelSdt = 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (g_db)
        sqlite3_close(g_db);
    g_db = nullptr;
    std::filesystem::remove_all(dir.data());

    PrintRatio(reporter, "BM_ListFill", "BM_JoinedQuery", 3.0);
    PrintRatio(reporter, "BM_HeaderSortText", "BM_StdSortText", 2.0);
    PrintRatio(reporter, "BM_HeaderSortNumber", "BM_StdSortNumber", 2.0);
    return 0;
}
