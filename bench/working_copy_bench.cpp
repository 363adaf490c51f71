// Open and Save of a 19,999-channel database through SQLite (the working
// copy made with the backup API and checked, the save written with the
// backup API, flushed and renamed) against what they replace: a plain copy
// of the file's bytes into a temporary file beside the target, flushed and
// renamed. All three are measured in the same run. Run by hand:
// bench_working_copy.
//
// The summary lines give each as a multiple of the plain copy; both are
// meant to stay at or below 1.5.

#include "db/db_globals.h"
#include "db/working_copy.h"
#include "sample_db.h"
#include "scratch_dir.h"
#include "times_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_strFile;    // the database the user opens
std::string g_strTarget;  // where Save writes

// The copy the working copy used to be made and saved with.
bool PlainCopy(const std::string& strFrom, const std::string& strTo)
{
    const int in = ::open(strFrom.c_str(), O_RDONLY | O_CLOEXEC);
    std::string strTemp = strTo.substr(0, strTo.rfind('/')) + "/.plain-XXXXXX";
    const int out = ::mkostemp(strTemp.data(), O_CLOEXEC);
    bool bOk = in >= 0 && out >= 0;
    static std::vector<char> buffer(64 * 1024);
    while (bOk) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            bOk = n == 0;
            break;
        }
        bOk = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
    }
    bOk = bOk && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    bOk = bOk && ::rename(strTemp.c_str(), strTo.c_str()) == 0;
    const int dir = ::open(strTo.substr(0, strTo.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (!bOk)
        ::unlink(strTemp.c_str());
    return bOk;
}

void BM_PlainCopy(benchmark::State& state)
{
    for (auto _ : state) {
        if (!PlainCopy(g_strFile, g_strTarget))
            state.SkipWithError("plain copy failed");
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        CWorkingCopy copy;
        if (!copy.Make(g_strFile, nullptr))
            state.SkipWithError("open failed");
        copy.Close();
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    CWorkingCopy copy;
    if (!copy.Make(g_strFile, nullptr)) {
        state.SkipWithError("open failed");
        return;
    }
    InstallWorkingCopy(std::move(copy));
    for (auto _ : state) {
        if (!SaveWorkingDb(g_strTarget, nullptr))
            state.SkipWithError("save failed");
    }
    CloseWorkingDb();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Beside the user's files, as the program works: a real file system,
    // not a memory one, unless VELMORA_BENCH_DIR says otherwise.
    const char* pszBase = std::getenv("VELMORA_BENCH_DIR");
    const bench::ScratchDir dir(pszBase ? std::filesystem::path(pszBase)
                                        : std::filesystem::current_path());
    g_strFile = (dir.Path() / "channels.dat").string();
    g_strTarget = (dir.Path() / "saved.dat").string();
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = 19999;
    options.satellites = 24;
    options.tpsPerSatellite = 40;
    std::string strError;
    if (!WriteSampleDb(g_strFile, options, &strError)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", g_strFile.c_str(), strError.c_str());
        return 1;
    }
    std::printf("database: %ju bytes\n",
                static_cast<uintmax_t>(std::filesystem::file_size(g_strFile)));

    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto floor = reporter.m_times.find("BM_PlainCopy");
    if (floor == reporter.m_times.end() || floor->second <= 0)
        return 0;
    for (const char* pszName : {"BM_Open", "BM_Save"}) {
        const auto measured = reporter.m_times.find(pszName);
        if (measured == reporter.m_times.end())
            continue;
        const double dRatio = measured->second / floor->second;
        std::printf("%s / plain copy: %.2f (limit 1.50) %s\n", pszName + 3, dRatio,
                    dRatio <= 1.5 ? "OK" : "OVER");
    }
    return 0;
}
