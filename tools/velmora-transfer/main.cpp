// velmora-transfer: moves a receiver database over the serial line (ZMODEM
// through the receiver's shell) or USB, with the editor's transfer code.
//
//   velmora-transfer download (--serial PORT | --usb) [--stats] FILE
//   velmora-transfer upload   (--serial PORT | --usb) [--stats] DIR

#include "console_owner.h"
#include "db/db_globals.h"
#include "transfer/download_check.h"
#include "transfer/upload_target.h"
#include "transfer_commands.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name that prefixes every command-line error and the --version line.
constexpr const char* kProgram = "velmora-transfer";

// Printed whole by Usage; keep it in step with the kOptions table and with the checks in main,
// since the option names, the model names and the exit statuses are all repeated here.
constexpr const char* kUsageText =
        "usage: velmora-transfer download (--serial PORT | --usb) [--target MODEL] [--force]\n"
        "                                 [--stats] [--progress=WHEN] FILE\n"
        "       velmora-transfer upload   (--serial PORT | --usb) [--stats] [--progress=WHEN] DIR\n"
        "       velmora-transfer --help | --version\n"
        "\n"
        "download  sends FILE to the receiver as its edit_db.dat\n"
        "upload    fetches the receiver's db.dat into DIR (db.dat, db1.dat, ...)\n"
        "          and prints the path written as the last line\n"
        "PORT      COM1..COM4 or a device path such as /dev/ttyUSB0\n"
        "MODEL     Corvid200, Veyra300 or Veyra400: FILE must be a database of that\n"
        "          receiver (without --target, of any of them)\n"
        "--force   sends FILE even when it is not such a database\n"
        "--stats   prints byte counts, time and throughput when done\n"
        "WHEN      auto (default): a progress line on a terminal, nothing otherwise;\n"
        "          plain: one \"progress N%\" line per step; none\n"
        "\n"
        "Ctrl-C cancels the transfer; a second Ctrl-C ends the program at once.\n"
        "Exit status: 0 done, 1 the transfer failed, 2 a mistake on the command line.\n";

// Asked for: the text on standard output, success. A mistake: standard error.
int Usage(bool bAsked = false)
{
    std::fputs(kUsageText, bAsked ? stdout : stderr);
    return bAsked ? 0 : 2;
}

// A mistake on the command line, named, with the way to the help text.
int UsageError(const std::string& strWhat)
{
    // For example, an empty --serial value prints "velmora-transfer: --serial needs a PORT" and
    // the --help hint on stderr, and the 2 returned is the command-line exit status named in the
    // help text.
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 strWhat.c_str(), kProgram);
    return 2;
}

// Everything goes to stderr, so an upload's stdout keeps only the written path. Throughput divides
// payload bytes by the data phase alone: 1048576 bytes in 2.000 s prints 524288 bytes/s, and a
// zero-length phase prints no throughput line.
void PrintStats(const TransferStats& stats)
{
    double dSeconds = stats.dataPhase.count();
    std::fprintf(stderr, "payload bytes: %llu\n",
                 static_cast<unsigned long long>(stats.nPayloadBytes));
    std::fprintf(stderr, "wire bytes out: %llu\n",
                 static_cast<unsigned long long>(stats.nWireBytesOut));
    std::fprintf(stderr, "wire bytes in: %llu\n",
                 static_cast<unsigned long long>(stats.nWireBytesIn));
    std::fprintf(stderr, "data phase: %.3f s\n", dSeconds);
    if (dSeconds > 0)
        std::fprintf(stderr, "throughput: %.0f bytes/s\n",
                     static_cast<double>(stats.nPayloadBytes) / dSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    // The values start at 1, so they cannot clash with the 'h', ':' and '?' that getopt_long also
    // returns.
    enum Option { kSerial = 1, kUsb, kStats, kForce, kTarget, kProgress, kHelp, kVersion };
    static const option kOptions[] = {
            {"serial", required_argument, nullptr, kSerial},
            {"usb", no_argument, nullptr, kUsb},
            {"stats", no_argument, nullptr, kStats},
            {"force", no_argument, nullptr, kForce},
            {"target", required_argument, nullptr, kTarget},
            {"progress", required_argument, nullptr, kProgress},
            {"help", no_argument, nullptr, kHelp},
            {"version", no_argument, nullptr, kVersion},
            {nullptr, 0, nullptr, 0},
    };
    // With no arguments at all, the help text goes to stderr and the status is 2.
    if (argc < 2)
        return Usage();

    std::string strPort;
    bool bUsb = false;
    bool bStats = false;
    bool bForce = false;
    // Stays null unless a valid --target names a model, and that null is what
    // IsDownloadableDatabase receives.
    const char* pszExpected = nullptr;
    std::string strModel;
    // A terminal gets the redrawn line; a pipe or a file gets nothing unless
    // asked for plain lines.
    ProgressStyle progress = ::isatty(STDERR_FILENO) ? ProgressStyle::Line : ProgressStyle::None;
    // getopt_long prints nothing itself; the leading ':' in ":h" makes a missing value return ':'
    // instead of '?', so the cases below can word each error.
    opterr = 0;
    int nOption;
    while ((nOption = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1) {
        switch (nOption) {
        case kSerial:
            strPort = optarg;
            if (strPort.empty())
                return UsageError("--serial needs a PORT");
            break;
        case kUsb:
            bUsb = true;
            break;
        case kStats:
            bStats = true;
            break;
        case kForce:
            bForce = true;
            break;
        case kTarget:
            strModel = optarg;
            // Reset, so a repeated --target is checked on its own and the last one given wins. The
            // kTargetNone entry is skipped, so its name is never accepted.
            pszExpected = nullptr;
            for (const TargetInfo& info : kTargets)
                if (info.nTarget != kTargetNone && strModel == info.pszName)
                    pszExpected = info.pszRevision;
            if (pszExpected == nullptr)
                return UsageError("--target: '" + strModel +
                                  "' is not Corvid200, Veyra300 or Veyra400");
            break;
        case kProgress:
            // "auto" keeps the terminal-based default chosen before the loop; a later --progress
            // overrides an earlier one.
            if (std::strcmp(optarg, "plain") == 0)
                progress = ProgressStyle::Plain;
            else if (std::strcmp(optarg, "none") == 0)
                progress = ProgressStyle::None;
            else if (std::strcmp(optarg, "auto") != 0)
                return UsageError(std::string("--progress: '") + optarg +
                                  "' is not auto, plain or none");
            break;
        case 'h':
        case kHelp:
            return Usage(true);
        case kVersion:
            std::printf("%s %s\n", kProgram, VELMORA_VERSION);
            return 0;
        case ':':
            // argv[optind - 1] is the option that lacked its value, so "--target" given last
            // reports "--target needs a value".
            return UsageError(std::string(argv[optind - 1]) + " needs a value");
        default:
            // optopt: a short option's letter, a long option's value when it
            // was given a value it does not take, or 0.
            if (optopt > ' ')
                return UsageError(std::string("unknown option -") + static_cast<char>(optopt));
            if (optopt != 0)
                return UsageError(std::string(argv[optind - 1]) + ": the option takes no value");
            // Reached when optopt is 0, for example "--verbose", which reports "unknown option
            // --verbose".
            return UsageError(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    // The operands, in order: the command, then FILE or DIR.
    if (optind >= argc)
        return UsageError("a command is needed: download or upload");
    // getopt_long in its default mode moves operands behind the options, so optind now points at
    // the first operand wherever it was typed.
    const std::string strMode = argv[optind++];
    if (strMode != "download" && strMode != "upload")
        return UsageError("unknown command '" + strMode + "' (download or upload)");
    if (optind >= argc)
        return UsageError(strMode == "download" ? "the FILE to send is missing"
                                                : "the DIR to fetch into is missing");
    const std::string strPath = argv[optind++];
    // Exactly two operands are allowed: the command and one path.
    if (optind < argc)
        return UsageError(std::string("one ") + (strMode == "download" ? "FILE" : "DIR") +
                          " only: '" + argv[optind] + "' is one too many");
    // This holds both when neither transport is given and when both are: "--usb --serial COM1"
    // gives true == true, and an empty line gives false == false.
    if (bUsb == !strPort.empty())
        return UsageError("choose one of --serial PORT and --usb");
    // Both --force and --target only affect the database check that a download makes.
    if (strMode == "upload" && (bForce || !strModel.empty()))
        return UsageError(std::string(bForce ? "--force" : "--target") + " is for download only");

    // Installed before any transfer starts, so a Ctrl-C during connection set-up already sets the
    // cancel flag.
    ConsoleOwner::InstallInterruptHandler();
    // A file size limit makes a write fail (and the failure is reported)
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Filled by whichever transfer function runs, and printed with --stats even when the transfer
    // fails.
    TransferStats stats;
    bool bOk = false;

    if (strMode == "download") {
        struct stat st {};
        // A missing path or one that is not a regular file fails with status 1, not 2, before any
        // connection is made.
        if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "%s: cannot read the file\n", strPath.c_str());
            return 1;
        }
        std::string strWhy;
        // --force skips the check entirely; otherwise strWhy holds the reason shown when the file
        // is refused.
        if (!bForce && !IsDownloadableDatabase(strPath, pszExpected, &strWhy)) {
            std::fprintf(stderr, "%s\nNothing was sent (--force sends it anyway).\n",
                         strWhy.c_str());
            return 1;
        }
        // The stat size is both what GetFileSize reports to the transfer code and the byte total
        // of the progress line.
        ConsoleOwner owner(static_cast<uint32_t>(st.st_size), progress);
        bOk = bUsb ? UsbDownload(strPath, owner, stats)
                   : SerialDownload(strPort, strPath, owner, stats);
    } else {
        struct stat st {};
        if (::stat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "%s: not a folder\n", strPath.c_str());
            return 1;
        }
        // An empty name means no file name in DIR could be chosen, and nothing is fetched.
        std::string strTarget = ChooseUploadTarget(strPath);
        if (strTarget.empty()) {
            std::fprintf(stderr, "Can't open file.\n");
            return 1;
        }
        // The size is 0 here because an upload only learns the byte total later, through
        // SetProgressTotal.
        ConsoleOwner owner(0, progress);
        std::string strWritten;
        bOk = bUsb ? UsbUpload(strTarget, owner, stats, strWritten)
                   : SerialUpload(strPort, strTarget, owner, stats, strWritten);
        // The stats go to stderr first, so the path printed after them stays the last line of
        // stdout; a failed upload prints no path.
        if (bStats)
            PrintStats(stats);
        if (bOk)
            std::printf("%s\n", strWritten.c_str());
        // The upload returns here, so the tail below serves the download only.
        return bOk ? 0 : 1;
    }

    if (bStats)
        PrintStats(stats);
    return bOk ? 0 : 1;
}
