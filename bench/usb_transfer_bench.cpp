// USB transfers through the in-process receiver, against the floor of the
// endpoint's shape measured in the same run: the same number of round trips
// (one per chunk command, one per pipe chunk) over a bare socket pair.
// The ratio says how much the transfer code adds on top of the framing.

#include "scratch_dir.h"
#include "silent_owner.h"
#include "stb_simulator.h"
#include "transfer/upload_target.h"
#include "transfer/usb_bulk_transfer.h"
#include "transfer/usb_transfer_start.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With kChunk this makes 128 chunks per file, so one floor pass in Seconds is 256 round trips: a
// command and a chunk for each of the 128.
constexpr size_t kFileSize = 1 << 20;
constexpr size_t kChunk = 8192;

// Builds a scratch tree and starts the simulator once per benchmark, so every iteration reuses the
// same running receiver and the same 1 MiB files.
struct Receiver {
    bench::ScratchDir scratch;
    // Declared after scratch so that it binds to an already constructed ScratchDir; moving it
    // above scratch would make it refer to an object not yet built.
    const fs::path& base = scratch.Path();
    std::unique_ptr<CStbSimulator> pSim;

    Receiver()
    {
        fs::create_directories(base / "root");
        fs::create_directories(base / "stb");
        fs::create_directories(base / "work");
        // Both files hold kFileSize bytes of 'v': the download's source under work/ and db.dat in
        // the simulator's folder (options.strDir).
        std::vector<char> data(kFileSize, 'v');
        std::ofstream(base / "work" / "source.dat", std::ios::binary)
                .write(data.data(), data.size());
        std::ofstream(base / "stb" / "db.dat", std::ios::binary).write(data.data(), data.size());
        ::setenv("VELMORA_USB_ROOT", (base / "root").c_str(), 1);
        StbSimOptions options;
        options.strRoot = (base / "root").string();
        options.strDir = (base / "stb").string();
        pSim = std::make_unique<CStbSimulator>(options);
        // Nothing can be measured without a running simulator, so a failed start ends the process
        // instead of skipping.
        if (!pSim->Start())
            std::abort();
    }
    ~Receiver() { pSim->Stop(); }
};

// The floor: 2 round trips per chunk (a 38-byte command frame and an 8 KiB
// chunk frame, each answered by a 12-byte reply) to a peer thread that, like
// the receiver's, stays up between transfers.
class SocketFloor {
public:
    SocketFloor()
    {
        // m_fds[0] is the timed side used by Seconds; m_fds[1] belongs only to the peer thread.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            std::abort();
        m_peer = std::thread([fd = m_fds[1]] {
            std::vector<char> buffer(kChunk + 16);
            char reply[12] = {};
            for (;;) {
                // The peer expects exactly the frame sizes Seconds writes, in the same order; if
                // the two sides disagree, ReadFull waits for bytes that never come and both
                // threads block.
                for (size_t nWant : {size_t{38}, kChunk + 16}) {
                    if (!ReadFull(fd, buffer.data(), nWant))
                        return;
                    if (::write(fd, reply, sizeof(reply)) != sizeof(reply))
                        return;
                }
            }
        });
    }
    // Shutting down the near end makes the peer's read return 0, so its ReadFull fails and the
    // thread returns; it must end before join, and join must come before the descriptors are
    // closed.
    ~SocketFloor()
    {
        ::shutdown(m_fds[0], SHUT_RDWR);
        m_peer.join();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }

    double Seconds()
    {
        std::vector<char> command(38), chunk(kChunk + 16);
        char reply[12];
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kFileSize / kChunk; ++i) {
            for (auto* pFrame : {&command, &chunk}) {
                if (::write(m_fds[0], pFrame->data(), pFrame->size()) !=
                            static_cast<ssize_t>(pFrame->size()) ||
                    !ReadFull(m_fds[0], reply, sizeof(reply)))
                    std::abort();
            }
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count();
    }

private:
    // Loops over short reads until nSize bytes have arrived; end of stream (0) or an error (-1)
    // both give false.
    static bool ReadFull(int fd, char* p, size_t nSize)
    {
        while (nSize > 0) {
            ssize_t n = ::read(fd, p, nSize);
            if (n <= 0)
                return false;
            p += n;
            nSize -= static_cast<size_t>(n);
        }
        return true;
    }

    int m_fds[2] = {-1, -1};
    std::thread m_peer;
};

template <typename Transfer>
void RunAgainstFloor(benchmark::State& state, Transfer transfer)
{
    SocketFloor floor;
    double dTransfer = 0;
    double dFloor = 0;
    for (auto _ : state) {
        // The floor pass runs outside the transfer's timed span, so it adds only to dFloor and
        // never to the manual iteration time.
        dFloor += floor.Seconds();
        auto start = std::chrono::steady_clock::now();
        transfer();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        dTransfer += elapsed.count();
        // With UseManualTime this elapsed span is the reported time, so the floor pass and the
        // lambda's setup outside transfer() are left out.
        state.SetIterationTime(elapsed.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    state.counters["floor_ms"] = dFloor * 1000 / static_cast<double>(state.iterations());
    // For example, 40 ms of transfer against 10 ms of floor over the same iterations gives a ratio
    // of 4.0.
    state.counters["ratio_to_floor"] = dTransfer / dFloor;
}

void BM_UsbDownload1MiB(benchmark::State& state)
{
    Receiver receiver;
    const std::string strSource = (receiver.base / "work" / "source.dat").string();
    RunAgainstFloor(state, [&] {
        // A fresh owner for each transfer, sized to the file so it matches the size announced just
        // below.
        CSilentOwner owner(kFileSize);
        bool bSent = false;
        if (!UsbCheckConnection(owner) || !UsbAnnounceDownload(owner, kFileSize))
            std::abort();
        UsbDownloadThread(owner, strSource, &bSent);
        if (!bSent)
            std::abort();
    });
}

void BM_UsbUpload1MiB(benchmark::State& state)
{
    Receiver receiver;
    const fs::path folder = receiver.base / "work" / "upload";
    RunAgainstFloor(state, [&] {
        // Emptied and recreated on every iteration, so a file left by the previous upload cannot
        // remain in the target folder.
        fs::remove_all(folder);
        fs::create_directories(folder);
        CSilentOwner owner;
        UsbUploadJob job;
        if (!UsbCheckConnection(owner) ||
            !UsbPrepareUpload(owner, ChooseUploadTarget(folder.string()), job))
            std::abort();
        bool bFetched = false;
        UsbUploadThread(job, &bFetched);
        if (!bFetched)
            std::abort();
    });
}

}  // namespace

// Both cases register manual time and report in milliseconds, matching SetIterationTime in
// RunAgainstFloor.
BENCHMARK(BM_UsbDownload1MiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsbUpload1MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
