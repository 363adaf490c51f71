// velmora-stb-sim: a simulated receiver on the USB driver endpoint.
//
//   velmora-stb-sim --root ROOT --dir DIR [options]
//
// Creates ROOT/{21817EDD-EDAD-48E7-9BCF-990370C5401F}/NAME with the sockets
// `device`, `PIPE02` and `PIPE03` and answers as a receiver whose file
// system is DIR, until SIGTERM or SIGINT; then removes its folder.

#include "stb_simulator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

CStbSimulator* g_pSimulator = nullptr;

extern "C" void OnStopSignal(int)
{
    if (g_pSimulator != nullptr)
        g_pSimulator->RequestStop();
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: velmora-stb-sim --root ROOT --dir DIR [--name NAME] [--log FILE]\n"
                 "         [--refuse-code CODE] [--refuse-request REQ] [--zero-count-request REQ]\n"
                 "         [--missing-pipe PIPE02|PIPE03] [--stale-first] [--empty-pipe-read]\n"
                 "         [--fail-pipe] [--max-device-opens N] [--vanish-after-chunks N]\n"
                 "         [--silent] [--stall-after-chunks N] [--db-size N]\n"
                 "\n"
                 "ROOT   the folder velmora looks in (VELMORA_USB_ROOT)\n"
                 "DIR    the receiver's files: db.dat is uploaded, edit_db.dat is downloaded\n"
                 "Every request is logged to FILE (default: stderr), one line each.\n");
    return 2;
}

bool ParseNumber(const char* psz, long long nMin, long long nMax, long long& nValue)
{
    char* pEnd = nullptr;
    errno = 0;
    nValue = std::strtoll(psz, &pEnd, 0);
    return errno == 0 && pEnd != psz && *pEnd == '\0' && nValue >= nMin && nValue <= nMax;
}

}  // namespace

int main(int argc, char** argv)
{
    StbSimOptions options;
    std::string strLog;
    for (int i = 1; i < argc; ++i) {
        std::string strArg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long n = 0;
        if (strArg == "--root" || strArg == "--dir" || strArg == "--name" || strArg == "--log" ||
            strArg == "--missing-pipe") {
            const char* psz = value();
            if (psz == nullptr)
                return Usage();
            if (strArg == "--root")
                options.strRoot = psz;
            else if (strArg == "--dir")
                options.strDir = psz;
            else if (strArg == "--name")
                options.strName = psz;
            else if (strArg == "--log")
                strLog = psz;
            else
                options.missingPipes.emplace_back(psz);
        } else if (strArg == "--refuse-code" || strArg == "--refuse-request" ||
                   strArg == "--zero-count-request") {
            const char* psz = value();
            if (psz == nullptr || !ParseNumber(psz, 0, 0xFFFFFFFFLL, n))
                return Usage();
            auto& list = strArg == "--refuse-code"      ? options.refuseCodes
                         : strArg == "--refuse-request" ? options.refuseRequests
                                                        : options.zeroCountRequests;
            list.push_back(static_cast<uint32_t>(n));
        } else if (strArg == "--max-device-opens" || strArg == "--vanish-after-chunks" ||
                   strArg == "--stall-after-chunks") {
            const char* psz = value();
            if (psz == nullptr || !ParseNumber(psz, 0, 1000000000, n))
                return Usage();
            (strArg == "--max-device-opens"      ? options.nMaxDeviceOpens
             : strArg == "--vanish-after-chunks" ? options.nVanishAfterChunks
                                                 : options.nStallAfterChunks) = static_cast<int>(n);
        } else if (strArg == "--db-size") {
            const char* psz = value();
            if (psz == nullptr || !ParseNumber(psz, 0, 0xFFFFFFFFLL, n))
                return Usage();
            options.announcedDbSize = static_cast<uint32_t>(n);
        } else if (strArg == "--silent") {
            options.bSilent = true;
        } else if (strArg == "--stale-first") {
            options.bStaleFirst = true;
        } else if (strArg == "--empty-pipe-read") {
            options.bEmptyPipeRead = true;
        } else if (strArg == "--fail-pipe") {
            options.bFailPipeOps = true;
        } else {
            return Usage();
        }
    }
    if (options.strRoot.empty() || options.strDir.empty() || options.strName.empty() ||
        options.strName.find('/') != std::string::npos)
        return Usage();

    FILE* pLog = stderr;
    if (!strLog.empty()) {
        pLog = std::fopen(strLog.c_str(), "a");
        if (pLog == nullptr) {
            std::perror(strLog.c_str());
            return 1;
        }
    }
    options.pLog = pLog;

    CStbSimulator simulator(options);
    std::string strError;
    if (!simulator.Setup(&strError)) {
        std::fprintf(stderr, "velmora-stb-sim: %s\n", strError.c_str());
        return 1;
    }
    g_pSimulator = &simulator;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("velmora-stb-sim: serving %s\n", simulator.DeviceDir().c_str());
    std::fflush(stdout);
    simulator.Run();
    g_pSimulator = nullptr;
    if (pLog != stderr)
        std::fclose(pLog);
    return 0;
}
