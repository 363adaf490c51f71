// Serial transfers end to end against real lrzsz: the receiver's console is
// `busybox sh` with rz and sz on the far end of a socat pty, as in the
// interop tests. Each iteration moves the same file twice on fresh consoles
// of the same kind: once with lrzsz's own sz (download) or rz (upload) on
// the near end, the floor, and once with our serial worker.
//
//   build/test/bin/bench_zmodem --benchmark_filter=Lrzsz
//
// Counters of the time cases:
//   ours_s     our transfer, from opening the port to its return
//   pauses_s   the fixed pauses of that path (a download sleeps 200 ms after
//              "rm edit_db.dat" and 5000 ms before "exit 0"; an upload
//              sleeps 100 ms after the session)
//   floor_s    sz or rz alone, from typing the far command to its exit
//   x_floor    (ours_s - pauses_s) / floor_s
//   x_floor_raw  ours_s / floor_s
// Counters of the wire cases (a Veyra400 database from velmora-sampledb,
// bytes counted on a relay between the two ends):
//   ours_wire  bytes on the line in the data's direction per payload byte
//   ours_all   bytes in both directions per payload byte
//   floor_wire, floor_all  the same for sz or rz alone

#include "lrzsz_alone.h"
#include "sample_db.h"
#include "scratch_dir.h"
#include "serial_fault_relay.h"
#include "serial_pty_shell.h"
#include "silent_owner.h"
#include "transfer/serial_port.h"
#include "transfer/serial_transfer.h"
#include "zmodem_wire.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zmtest::Bytes;
using zmtest::ReadFile;
using zmtest::WriteFile;
using Clock = std::chrono::steady_clock;

constexpr double kDownloadPauses = 0.2 + 5.0;
constexpr double kUploadPauses = 0.1;
constexpr int kTimeoutMs = 120000;

// One receiver console in a folder of its own: stb/ is the shell's folder,
// pc/ the near side's.
struct Console {
    explicit Console(const fs::path& dir)
        : stb(dir / "stb"), pc(dir / "pc"), tty(dir / "tty"), shell(stb, tty)
    {
        fs::create_directories(pc);
    }
    fs::path stb, pc, tty;
    CPtyShell shell;
};

double SecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Our download of file over the line at strTty; seconds, or -1 on failure.
double OurDownload(const std::string& strTty, const fs::path& file)
{
    SetSerialPortName(strTty);
    CSilentOwner owner(static_cast<uint32_t>(fs::file_size(file)));
    bool bOk = false;
    const auto t0 = Clock::now();
    SerialDownloadThread(owner, file.string(), &bOk, nullptr);
    const double dSeconds = SecondsSince(t0);
    return bOk ? dSeconds : -1;
}

// Our upload into dir/db.dat (reserved empty, as the dialog does).
double OurUpload(const std::string& strTty, const fs::path& dir)
{
    SetSerialPortName(strTty);
    std::string strPath = (dir / "db.dat").string();
    std::ofstream(strPath, std::ios::trunc).close();
    CSilentOwner owner;
    bool bOk = false;
    const auto t0 = Clock::now();
    SerialUploadThread(owner, strPath, &bOk, nullptr);
    const double dSeconds = SecondsSince(t0);
    return bOk ? dSeconds : -1;
}

// sz or rz alone; seconds, or -1 on failure.
double FloorTransfer(bool bDownload, const std::string& strTty, const Console& console)
{
    LrzszRun run = bDownload ? RunSzAlone(strTty, (console.pc / "edit_db.dat").string(), kTimeoutMs)
                             : RunRzAlone(strTty, console.pc.string(), kTimeoutMs);
    return run.bCompleted ? run.dSeconds : -1;
}

// Puts content where the transfer takes it from; the path it arrives at.
fs::path Stage(bool bDownload, bool bOurs, const Console& console, const Bytes& content)
{
    if (bDownload) {
        WriteFile(console.pc / (bOurs ? "channels.dat" : "edit_db.dat"), content);
        return console.stb / "edit_db.dat";
    }
    WriteFile(console.stb / "db.dat", content);
    return console.pc / "db.dat";
}

double OurTransfer(bool bDownload, const std::string& strTty, const Console& console)
{
    return bDownload ? OurDownload(strTty, console.pc / "channels.dat")
                     : OurUpload(strTty, console.pc);
}

void BM_LrzszTime(benchmark::State& state, bool bDownload)
{
    const size_t nSize = static_cast<size_t>(state.range(0));
    const double dPauses = bDownload ? kDownloadPauses : kUploadPauses;
    double dOurs = 0;
    double dFloor = 0;
    uint32_t nSeed = 1;
    for (auto _ : state) {
        bench::ScratchDir scratch;
        const Bytes content = zmtest::RandomBytes(nSize, nSeed++);

        Console floor(scratch.Path() / "floor");
        Console ours(scratch.Path() / "ours");
        if (!floor.shell.Ready() || !ours.shell.Ready()) {
            state.SkipWithError(floor.shell.Ready() ? ours.shell.Error().c_str()
                                                    : floor.shell.Error().c_str());
            break;
        }
        const fs::path floorOut = Stage(bDownload, false, floor, content);
        const double dFloorRun = FloorTransfer(bDownload, floor.tty.string(), floor);
        if (dFloorRun < 0 || ReadFile(floorOut) != content) {
            state.SkipWithError("sz/rz alone failed");
            break;
        }
        const fs::path oursOut = Stage(bDownload, true, ours, content);
        const double dOursRun = OurTransfer(bDownload, ours.tty.string(), ours);
        if (dOursRun < 0 || ReadFile(oursOut) != content) {
            state.SkipWithError("our transfer failed");
            break;
        }
        state.SetIterationTime(dOursRun);
        dOurs += dOursRun;
        dFloor += dFloorRun;
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ours_s"] = dOurs / n;
    state.counters["pauses_s"] = dPauses;
    state.counters["floor_s"] = dFloor / n;
    if (dFloor > 0) {
        state.counters["x_floor"] = (dOurs - dPauses * n) / dFloor;
        state.counters["x_floor_raw"] = dOurs / dFloor;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(nSize));
}

void BM_LrzszDownload(benchmark::State& state)
{
    BM_LrzszTime(state, true);
}

void BM_LrzszUpload(benchmark::State& state)
{
    BM_LrzszTime(state, false);
}

// Bytes on the line for a receiver database of range(0) channels.
void BM_LrzszWire(benchmark::State& state, bool bDownload)
{
    bench::ScratchDir scratch;
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = static_cast<int>(state.range(0));
    std::string strError;
    const fs::path dbPath = scratch.Path() / "sample.dat";
    if (!WriteSampleDb(dbPath.string(), options, &strError)) {
        state.SkipWithError(strError.c_str());
        return;
    }
    const Bytes content = ReadFile(dbPath);
    const double dPayload = static_cast<double>(content.size());

    int nRun = 0;
    for (auto _ : state) {
        double aWire[2] = {};  // floor, ours: data direction
        double aAll[2] = {};
        for (int nSide = 0; nSide < 2; ++nSide) {
            const bool bOurs = nSide == 1;
            Console console(scratch.Path() / ((bOurs ? "ours" : "floor") + std::to_string(nRun)));
            if (!console.shell.Ready()) {
                state.SkipWithError(console.shell.Error().c_str());
                return;
            }
            CFaultRelay relay(console.tty.string(), CFaultRelay::Options{});
            if (!relay.Ready()) {
                state.SkipWithError("relay");
                return;
            }
            const fs::path out = Stage(bDownload, bOurs, console, content);
            const double dSeconds = bOurs ? OurTransfer(bDownload, relay.NearPath(), console)
                                          : FloorTransfer(bDownload, relay.NearPath(), console);
            if (dSeconds < 0 || ReadFile(out) != content) {
                state.SkipWithError(bOurs ? "our transfer failed" : "sz/rz alone failed");
                return;
            }
            const double dNear = static_cast<double>(relay.FromNear());
            const double dFar = static_cast<double>(relay.FromFar());
            aWire[nSide] = (bDownload ? dNear : dFar) / dPayload;
            aAll[nSide] = (dNear + dFar) / dPayload;
        }
        ++nRun;
        state.counters["payload"] = dPayload;
        state.counters["floor_wire"] = aWire[0];
        state.counters["floor_all"] = aAll[0];
        state.counters["ours_wire"] = aWire[1];
        state.counters["ours_all"] = aAll[1];
    }
}

void BM_LrzszDownloadWire(benchmark::State& state)
{
    BM_LrzszWire(state, true);
}

void BM_LrzszUploadWire(benchmark::State& state)
{
    BM_LrzszWire(state, false);
}

BENCHMARK(BM_LrzszDownload)
        ->Arg(64 << 10)
        ->Arg(1 << 20)
        ->Arg(8 << 20)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LrzszUpload)
        ->Arg(64 << 10)
        ->Arg(1 << 20)
        ->Arg(8 << 20)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LrzszDownloadWire)->Arg(200)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LrzszUploadWire)->Arg(200)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
