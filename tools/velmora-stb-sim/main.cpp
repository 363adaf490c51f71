// velmora-stb-sim: a simulated receiver on the USB driver endpoint.
//
//   velmora-stb-sim --root ROOT --dir DIR [options]
//   velmora-stb-sim --help | --version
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

// Runs in signal context, so it only calls RequestStop, which writes one byte to the simulator's
// wake pipe; Run notices it and returns.
extern "C" void OnStopSignal(int)
{
    if (g_pSimulator != nullptr)
        g_pSimulator->RequestStop();
}

constexpr const char* kProgram = "velmora-stb-sim";

// Asked for: the text on standard output, success. A mistake: standard error.
int Usage(bool bAsked = false)
{
    std::fputs("usage: velmora-stb-sim --root ROOT --dir DIR [--name NAME] [--log FILE]\n"
               "         [--refuse-code CODE] [--refuse-request REQ] [--zero-count-request REQ]\n"
               "         [--missing-pipe PIPE02|PIPE03] [--stale-first] [--empty-pipe-read]\n"
               "         [--fail-pipe] [--max-device-opens N] [--vanish-after-chunks N]\n"
               "         [--silent] [--stall-after-chunks N] [--db-size N]\n"
               "       velmora-stb-sim --help | --version\n"
               "\n"
               "ROOT   the folder velmora looks in (VELMORA_USB_ROOT)\n"
               "DIR    the receiver's files: db.dat is uploaded, edit_db.dat is downloaded\n"
               "Every request is logged to FILE (default: stderr), one line each.\n"
               "Serves until SIGTERM or SIGINT. Exit status: 0 after a signal, 1 when the\n"
               "endpoint could not be set up, 2 a mistake on the command line.\n",
               bAsked ? stdout : stderr);
    return bAsked ? 0 : 2;
}

// A mistake on the command line, named, with the way to the help text.
int UsageError(const std::string& strWhat)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 strWhat.c_str(), kProgram);
    return 2;
}

// Reads a whole argument as a number within [nMin, nMax]. Base 0 takes decimal, 0x hex and
// leading-zero octal, so "0x10" gives 16 and "010" gives 8. Trailing text ("12k"), an empty
// string, an overflow (errno ERANGE) and "-1" against a minimum of 0 all give false.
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
        // Consumes the next argument as this option's value by advancing i, so it is not taken as
        // an option itself; null when the option comes last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // A null psz means the value was missing; otherwise the message names the value and the
        // kind expected, such as "--db-size: 'x' is not a 32-bit number".
        auto badValue = [&](const char* psz, const char* pszWhat) {
            return UsageError(psz == nullptr ? strArg + " needs " + pszWhat
                                             : strArg + ": '" + psz + "' is not " + pszWhat);
        };
        long long n = 0;
        // These four take any non-empty text. --log is only kept here because the file is opened
        // after every check has passed.
        if (strArg == "--root" || strArg == "--dir" || strArg == "--name" || strArg == "--log") {
            const char* psz = value();
            if (psz == nullptr || *psz == '\0')
                return UsageError(strArg + " needs a value");
            if (strArg == "--root")
                options.strRoot = psz;
            else if (strArg == "--dir")
                options.strDir = psz;
            else if (strArg == "--name")
                options.strName = psz;
            else
                strLog = psz;
        } else if (strArg == "--missing-pipe") {
            const char* psz = value();
            if (psz == nullptr ||
                (std::strcmp(psz, "PIPE02") != 0 && std::strcmp(psz, "PIPE03") != 0))
                return badValue(psz, "PIPE02 or PIPE03");
            options.missingPipes.emplace_back(psz);
        } else if (strArg == "--refuse-code" || strArg == "--refuse-request" ||
                   strArg == "--zero-count-request") {
            const char* psz = value();
            if (psz == nullptr || !ParseNumber(psz, 0, 0xFFFFFFFFLL, n))
                return badValue(psz, "a 32-bit number");
            // Repeatable: each occurrence appends another code or request to its list.
            auto& list = strArg == "--refuse-code"      ? options.refuseCodes
                         : strArg == "--refuse-request" ? options.refuseRequests
                                                        : options.zeroCountRequests;
            list.push_back(static_cast<uint32_t>(n));
        } else if (strArg == "--max-device-opens" || strArg == "--vanish-after-chunks" ||
                   strArg == "--stall-after-chunks") {
            const char* psz = value();
            // The count is stored as int, which this limit keeps within range.
            if (psz == nullptr || !ParseNumber(psz, 0, 1000000000, n))
                return badValue(psz, "a count from 0 to 1000000000");
            (strArg == "--max-device-opens"      ? options.nMaxDeviceOpens
             : strArg == "--vanish-after-chunks" ? options.nVanishAfterChunks
                                                 : options.nStallAfterChunks) = static_cast<int>(n);
        } else if (strArg == "--db-size") {
            const char* psz = value();
            if (psz == nullptr || !ParseNumber(psz, 0, 0xFFFFFFFFLL, n))
                return badValue(psz, "a 32-bit number");
            options.announcedDbSize = static_cast<uint32_t>(n);
        } else if (strArg == "--silent") {
            options.bSilent = true;
        } else if (strArg == "--stale-first") {
            options.bStaleFirst = true;
        } else if (strArg == "--empty-pipe-read") {
            options.bEmptyPipeRead = true;
        } else if (strArg == "--fail-pipe") {
            options.bFailPipeOps = true;
        } else if (strArg == "--help" || strArg == "-h") {
            return Usage(true);
        } else if (strArg == "--version") {
            std::printf("%s %s\n", kProgram, VELMORA_VERSION);
            return 0;
        } else if (strArg.size() > 1 && strArg[0] == '-') {
            return UsageError("unknown option " + strArg);
        } else {
            return UsageError("unexpected argument '" + strArg + "'");
        }
    }
    // With no arguments at all, the help text goes to standard error with status 2.
    if (argc < 2)
        return Usage();
    if (options.strRoot.empty())
        return UsageError("--root is needed");
    if (options.strDir.empty())
        return UsageError("--dir is needed");
    // The name becomes one folder directly under the interface class folder, so a slash would
    // place it somewhere else.
    if (options.strName.find('/') != std::string::npos)
        return UsageError("--name: '" + options.strName + "' must not contain '/'");

    FILE* pLog = stderr;
    if (!strLog.empty()) {
        // Opened for appending, so runs sharing one log file keep the earlier lines.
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
    // Published before the handlers are installed, so any signal they catch finds a simulator to
    // stop.
    g_pSimulator = &simulator;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Without this, a client hanging up before its reply would end the process on the next send;
    // ignored, the send just fails.
    std::signal(SIGPIPE, SIG_IGN);

    // Flushed at once so that a process reading standard output through a pipe sees the folder
    // name before serving starts.
    std::printf("velmora-stb-sim: serving %s\n", simulator.DeviceDir().c_str());
    std::fflush(stdout);
    // Blocks until a signal writes to the wake pipe; Run then closes every socket and removes the
    // folders itself.
    simulator.Run();
    // Cleared before the simulator is destroyed, so a late signal finds null and does nothing.
    g_pSimulator = nullptr;
    if (pLog != stderr)
        std::fclose(pLog);
    return 0;
}
