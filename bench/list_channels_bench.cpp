// ListChannels on a 20000-channel database, against the plainest way of
// running the same query (sqlite3_get_table, every cell as text, no records)
// measured in the same run. Run by hand: bench_list_channels.
//
// The summary line gives ListChannels' time as a multiple of the reference;
// the statement layer is meant to stay at or below 1.0.

#include "db/channel_db.h"
#include "db/db_globals.h"
#include "sample_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kQuery =
        "SELECT * FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order ASC";

void BM_ListChannels(benchmark::State& state)
{
    CChannelDb db;
    for (auto _ : state) {
        ChannelRecord* pList = nullptr;
        int n = db.ListChannels(&pList);
        if (n != 19999) {
            state.SkipWithError("ListChannels failed");
        }
        benchmark::DoNotOptimize(pList);
        delete[] pList;
    }
}
BENCHMARK(BM_ListChannels)->Unit(benchmark::kMillisecond);

void BM_GetTableReference(benchmark::State& state)
{
    for (auto _ : state) {
        char** ppResult = nullptr;
        int nRows = 0;
        int nCols = 0;
        if (sqlite3_get_table(g_db, kQuery, &ppResult, &nRows, &nCols, nullptr) != SQLITE_OK ||
            nRows != 19999) {
            state.SkipWithError("sqlite3_get_table failed");
        }
        benchmark::DoNotOptimize(ppResult);
        sqlite3_free_table(ppResult);
    }
}
BENCHMARK(BM_GetTableReference)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string strTemplate =
            (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    std::vector<char> dir(strTemplate.begin(), strTemplate.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string strPath = std::string(dir.data()) + "/channels.dat";
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = 19999;
    options.satellites = 24;
    options.tpsPerSatellite = 40;
    std::string strError;
    if (!WriteSampleDb(strPath, options, &strError) ||
        sqlite3_open(strPath.c_str(), &g_db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", strPath.c_str(), strError.c_str());
        return 1;
    }
    g_nTarget = kTargetVeyra400;
    g_bChannelSdt = 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    sqlite3_close(g_db);
    g_db = nullptr;
    std::filesystem::remove_all(dir.data());

    auto measured = reporter.m_times.find("BM_ListChannels");
    auto reference = reporter.m_times.find("BM_GetTableReference");
    if (measured != reporter.m_times.end() && reference != reporter.m_times.end() &&
        reference->second > 0) {
        double dRatio = measured->second / reference->second;
        std::printf("ListChannels / sqlite3_get_table reference: %.2f (limit 1.00) %s\n", dRatio,
                    dRatio <= 1.0 ? "OK" : "OVER");
    }
    return 0;
}
