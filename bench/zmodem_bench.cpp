// Throughput of the ZMODEM engine over an in-memory line, in both
// directions, against a reference measured in the same run: escaping the
// same data and taking its CRC-32 in one tight loop, the least work any
// ZMODEM implementation does per byte. The counter "x_reference" is the
// engine's time over the reference's time for the same file.
//
//   build/test/bin/zmodem_bench

#include "memory_port.h"
#include "scratch_dir.h"
#include "silent_owner.h"
#include "transfer/zmodem.h"
#include "transfer/zmodem_crc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes RandomData(size_t nSize)
{
    // The fixed seed gives the send and receive cases, and every run, the same bytes for a given
    // size.
    std::mt19937 rng(42);
    Bytes data(nSize);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());
    return data;
}

// Our hex header of the given type ("**", ZDLE, 'B', two hex digits).
bool IsHexHeader(const Bytes& w, size_t i, const char* type)
{
    // The i + 6 bound check comes first, so a buffer shorter than a header prefix is rejected
    // without reading past its end.
    return i + 6 <= w.size() && w[i] == '*' && w[i + 1] == '*' && w[i + 2] == 0x18 &&
           w[i + 3] == 'B' && w[i + 4] == type[0] && w[i + 5] == type[1];
}

// Returns only what the port has gained since the last call and advances nSeen; successive calls
// therefore split one port's output into separate frames.
Bytes Capture(CMemoryPort& port, size_t& nSeen)
{
    Bytes all = port.Output();
    Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(nSeen), all.end());
    nSeen = all.size();
    return fresh;
}

// A receiver that does no more than the exchange needs: ZRINIT for ZRQINIT
// and for the end of the file, ZRPOS 0 for the offer, ZFIN for ZFIN. The
// data is skipped by looking for its closing ZDLE ZCRCE.
class SinkReceiver : public CMemoryPort::IPeer {
public:
    void OnWrite(CMemoryPort& port, const uint8_t* p, size_t n) override
    {
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = p[i];
            // Inside a subpacket stream only ZDLE followed by 'h' or 'k' matters; both return to
            // Idle so the next header is matched again, and only 'k' gets a reply.
            if (m_state == State::Data) {
                if (m_bAfterZdle && (b == 'h' || b == 'k')) {
                    m_state = State::Idle;
                    if (b == 'k')
                        Answer(port, "**\x18"
                                     "B0900000000a87c\r\n\x11");
                }
                // Set only for a ZDLE that did not itself follow a counted ZDLE, so a second ZDLE
                // in a row clears the flag instead of keeping it.
                m_bAfterZdle = b == 0x18 && !m_bAfterZdle;
                continue;
            }
            // Keeps at most the last 6 bytes, the length of a hex header prefix, so IsHexHeader at
            // offset 0 tests the newest six.
            m_window.push_back(b);
            if (m_window.size() > 6)
                m_window.erase(m_window.begin());
            if (IsHexHeader(m_window, 0, "00") || IsHexHeader(m_window, 0, "0b"))
                Answer(port, "**\x18"
                             "B0100000023be50\r\n\x11");
            else if (IsHexHeader(m_window, 0, "08"))
                Answer(port, "**\x18"
                             "B0800000000022d\r\n\x11");
            else if (m_window.size() >= 4 && m_window[m_window.size() - 4] == '*' &&
                     m_window[m_window.size() - 3] == 0x18 &&
                     m_window[m_window.size() - 2] == 'C') {
                // ZFILE or ZDATA: either way a subpacket stream follows.
                m_state = State::Data;
                m_bAfterZdle = false;
                m_window.clear();
            }
        }
    }

private:
    enum class State { Idle, Data };
    // Clearing the window after a reply stops the same header from being matched again as later
    // bytes shift in.
    void Answer(CMemoryPort& port, const char* psz)
    {
        port.Feed(psz, std::char_traits<char>::length(psz));
        m_window.clear();
    }
    State m_state = State::Idle;
    bool m_bAfterZdle = false;
    Bytes m_window;
};

// A sender replaying frames made by the engine's own frame operations.
class ReplaySender : public CMemoryPort::IPeer {
public:
    // Builds all three replies up front on a throwaway port, so each receive iteration only feeds
    // prebuilt bytes and the build cost never lands in engineTime.
    explicit ReplaySender(const Bytes& data)
    {
        CMemoryPort port;
        CSilentOwner owner(static_cast<uint32_t>(data.size()));
        CZmodem encoder(&owner, &port);
        encoder.SetUseCrc32(true);
        size_t nSeen = 0;

        encoder.SetHeader(ZBIN32, ZFILE, 0, 0, 0, 0);
        encoder.SendHeader();
        // The file info is the name and the decimal size, each followed by a NUL byte.
        std::string strInfo = std::string("db.dat") + '\0' + std::to_string(data.size()) + '\0';
        encoder.SendFileInfo(reinterpret_cast<const uint8_t*>(strInfo.data()),
                             static_cast<int>(strInfo.size()));
        m_offer = Capture(port, nSeen);

        encoder.SetHeaderPosition(ZBIN32, ZDATA, 0);
        encoder.SendHeader();
        // For 1 MiB this makes 1024 subpackets of 1024 bytes each; a last partial block would
        // carry the remainder.
        for (size_t pos = 0; pos < data.size(); pos += 1024) {
            size_t n = std::min<size_t>(1024, data.size() - pos);
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos), n, encoder.GetBuffer());
            encoder.SetBlockLength(static_cast<int>(n));
            // False only on the final subpacket; for 1 MiB that is the 1024th, where pos + n
            // equals the size.
            encoder.SetDataFlag(pos + n < data.size());
            encoder.SendDataSubpacket();
        }
        encoder.SetHeaderPosition(ZHEX, ZEOF, static_cast<uint32_t>(data.size()));
        encoder.SendHeader();
        m_stream = Capture(port, nSeen);

        encoder.SetHeader(ZHEX, ZFIN, 0, 0, 0, 0);
        encoder.SendHeader();
        m_fin = Capture(port, nSeen);
    }

    // Clears both flags so the next iteration can start again from the offer.
    void Reset() { m_bOffered = m_bStreamed = false; }

    void OnWrite(CMemoryPort& port, const uint8_t* p, size_t n) override
    {
        Bytes w(p, p + n);
        if (!m_bOffered &&
            std::string(w.begin(), w.end()).find("sz db.dat\r") != std::string::npos) {
            m_bOffered = true;
            port.Feed(m_offer.data(), m_offer.size());
        } else if (IsHexHeader(w, 0, "09")) {
            m_bStreamed = true;
            port.Feed(m_stream.data(), m_stream.size());
        } else if (m_bStreamed && IsHexHeader(w, 0, "01")) {
            port.Feed(m_fin.data(), m_fin.size());
        } else if (IsHexHeader(w, 0, "08")) {
            port.Feed("OO", 2);
        }
    }

private:
    Bytes m_offer, m_stream, m_fin;
    bool m_bOffered = false;
    bool m_bStreamed = false;
};

// Escapes every byte whose 0x60 bits are both clear (0x00–0x1F and 0x80–0x9F): 0x11 becomes 0x18
// 0x51. The CRC runs on across the 1024-byte blocks and is not reset between them.
void EscapeAndCrcReference(const Bytes& data, Bytes& out)
{
    out.clear();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t pos = 0; pos < data.size(); pos += 1024) {
        size_t end = std::min(data.size(), pos + 1024);
        for (size_t i = pos; i < end; ++i) {
            uint8_t b = data[i];
            crc = ZmCrc32Update(crc, b);
            if ((b & 0x60) == 0) {
                out.push_back(0x18);
                out.push_back(static_cast<uint8_t>(b ^ 0x40));
            } else {
                out.push_back(b);
            }
        }
    }
    // Keeps the CRC and the output live, so the loop cannot be optimised away.
    benchmark::DoNotOptimize(crc);
    benchmark::DoNotOptimize(out.data());
}

// Engine time per run over reference time per run, the reference run as
// often as the engine was.
void ReportRatio(benchmark::State& state, const Bytes& data, Clock::duration engineTime)
{
    Bytes out;
    // Twice the input is the worst case, where every byte is escaped, so push_back never
    // reallocates inside the timed loop.
    out.reserve(data.size() * 2);
    auto t0 = Clock::now();
    // Runs once per engine iteration, so engineTime and referenceTime cover the same number of
    // files.
    for (int64_t i = 0; i < state.iterations(); ++i)
        EscapeAndCrcReference(data, out);
    auto referenceTime = Clock::now() - t0;
    state.counters["x_reference"] = std::chrono::duration<double>(engineTime) /
                                    std::chrono::duration<double>(referenceTime);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void BM_ZmodemSend(benchmark::State& state)
{
    const Bytes data = RandomData(static_cast<size_t>(state.range(0)));
    const bench::ScratchDir scratch;
    const std::string strPath = (scratch.Path() / "db.dat").string();
    std::ofstream(strPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    const std::vector<std::string> files{strPath};
    // Shared by every iteration; the port, receiver and engine are rebuilt for each one.
    CSilentOwner owner(static_cast<uint32_t>(data.size()));

    Clock::duration engineTime{};
    for (auto _ : state) {
        CMemoryPort port;
        port.SetRecording(false);
        SinkReceiver receiver;
        port.SetPeer(&receiver);
        CZmodem engine(&owner, &port);
        // Only SendToTarget goes into engineTime; building the port, peer and engine counts toward
        // the benchmark's own time but not toward x_reference.
        auto t0 = Clock::now();
        bool bOk = engine.SendToTarget(&files);
        engineTime += Clock::now() - t0;
        if (!bOk)
            state.SkipWithError("send failed");
    }
    ReportRatio(state, data, engineTime);
}

void BM_ZmodemReceive(benchmark::State& state)
{
    const Bytes data = RandomData(static_cast<size_t>(state.range(0)));
    const bench::ScratchDir scratch;
    const std::string strTarget = (scratch.Path() / "db.dat").string();
    ReplaySender sender(data);
    CSilentOwner owner(0);

    Clock::duration engineTime{};
    for (auto _ : state) {
        // Truncated first, so the size check below reflects this iteration's receive and not the
        // file left by an earlier one.
        std::ofstream(strTarget, std::ios::trunc).close();
        CMemoryPort port;
        port.SetRecording(false);
        sender.Reset();
        port.SetPeer(&sender);
        CZmodem engine(&owner, &port);
        std::vector<std::string> result;
        auto t0 = Clock::now();
        bool bOk = engine.ReceiveFromTarget(&result, strTarget);
        engineTime += Clock::now() - t0;
        if (!bOk || std::filesystem::file_size(strTarget) != data.size())
            state.SkipWithError("receive failed");
    }
    ReportRatio(state, data, engineTime);
}

BENCHMARK(BM_ZmodemSend)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZmodemReceive)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
