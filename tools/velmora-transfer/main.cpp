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
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* kUsageText =
        "usage: velmora-transfer download (--serial PORT | --usb) [--target MODEL] [--force]\n"
        "                                 [--stats] FILE\n"
        "       velmora-transfer upload   (--serial PORT | --usb) [--stats] DIR\n"
        "       velmora-transfer --help\n"
        "\n"
        "download  sends FILE to the receiver as its edit_db.dat\n"
        "upload    fetches the receiver's db.dat into DIR (db.dat, db1.dat, ...)\n"
        "          and prints the path written as the last line\n"
        "PORT      COM1..COM4 or a device path such as /dev/ttyUSB0\n"
        "MODEL     Corvid200, Veyra300 or Veyra400: FILE must be a database of that\n"
        "          receiver (without --target, of any of them)\n"
        "--force   sends FILE even when it is not such a database\n"
        "\n"
        "Ctrl-C cancels the transfer; a second Ctrl-C ends the program at once.\n";

// Asked for: the text on standard output, success. A mistake: standard error.
int Usage(bool bAsked = false)
{
    std::fputs(kUsageText, bAsked ? stdout : stderr);
    return bAsked ? 0 : 2;
}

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
    if (argc < 2)
        return Usage();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(true);
    }
    std::string strMode = argv[1];
    if (strMode != "download" && strMode != "upload")
        return Usage();

    std::string strPort;
    std::string strPath;
    bool bUsb = false;
    bool bStats = false;
    bool bForce = false;
    const char* pszExpected = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--serial") == 0 && i + 1 < argc)
            strPort = argv[++i];
        else if (std::strcmp(argv[i], "--usb") == 0)
            bUsb = true;
        else if (std::strcmp(argv[i], "--stats") == 0)
            bStats = true;
        else if (std::strcmp(argv[i], "--force") == 0 && strMode == "download")
            bForce = true;
        else if (std::strcmp(argv[i], "--target") == 0 && strMode == "download" && i + 1 < argc) {
            const std::string strModel = argv[++i];
            for (const TargetInfo& info : kTargets)
                if (info.nTarget != kTargetNone && strModel == info.pszName)
                    pszExpected = info.pszRevision;
            if (pszExpected == nullptr)
                return Usage();
        } else if (argv[i][0] == '-' && argv[i][1] != '\0')
            return Usage();
        else if (strPath.empty())
            strPath = argv[i];
        else
            return Usage();
    }
    if (strPath.empty() || bUsb == !strPort.empty())
        return Usage();

    ConsoleOwner::InstallInterruptHandler();
    // A file size limit makes a write fail (and the failure is reported)
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    TransferStats stats;
    bool bOk = false;

    if (strMode == "download") {
        struct stat st {};
        if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "%s: cannot read the file\n", strPath.c_str());
            return 1;
        }
        std::string strWhy;
        if (!bForce && !IsDownloadableDatabase(strPath, pszExpected, &strWhy)) {
            std::fprintf(stderr, "%s\nNothing was sent (--force sends it anyway).\n",
                         strWhy.c_str());
            return 1;
        }
        ConsoleOwner owner(static_cast<uint32_t>(st.st_size));
        bOk = bUsb ? UsbDownload(strPath, owner, stats)
                   : SerialDownload(strPort, strPath, owner, stats);
    } else {
        struct stat st {};
        if (::stat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "%s: not a folder\n", strPath.c_str());
            return 1;
        }
        std::string strTarget = ChooseUploadTarget(strPath);
        if (strTarget.empty()) {
            std::fprintf(stderr, "Can't open file.\n");
            return 1;
        }
        ConsoleOwner owner;
        std::string strWritten;
        bOk = bUsb ? UsbUpload(strTarget, owner, stats, strWritten)
                   : SerialUpload(strPort, strTarget, owner, stats, strWritten);
        if (bStats)
            PrintStats(stats);
        if (bOk)
            std::printf("%s\n", strWritten.c_str());
        return bOk ? 0 : 1;
    }

    if (bStats)
        PrintStats(stats);
    return bOk ? 0 : 1;
}
