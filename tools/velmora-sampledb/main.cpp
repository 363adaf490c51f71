// velmora-sampledb: writes a realistic receiver database, or summarises one.
//
//   velmora-sampledb --target Corvid200|Veyra300|Veyra400 [--channels N]
//                    [--satellites N] [--tps-per-satellite N] [--groups N]
//                    [--seed S] OUT.dat
//   velmora-sampledb --summary FILE.dat
//   velmora-sampledb --help | --version

#include "sample_db.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProgram = "velmora-sampledb";

// Asked for: the text on standard output, success. A mistake: standard error.
int Usage(bool bAsked = false)
{
    std::fputs("usage: velmora-sampledb --target Corvid200|Veyra300|Veyra400 [--channels N]\n"
               "                        [--satellites N] [--tps-per-satellite N] [--groups N]\n"
               "                        [--seed S] OUT.dat\n"
               "       velmora-sampledb --summary FILE.dat\n"
               "       velmora-sampledb --help | --version\n"
               "\n"
               "Writes a database the receiver of that target accepts (defaults: 200 channels,\n"
               "8 satellites, 6 transponders each, 4 favourite groups, seed 1). The same\n"
               "options and seed always give the same file. --summary lists what a database\n"
               "holds, table by table.\n"
               "Exit status: 0 done, 1 the file could not be written or read, 2 a mistake on\n"
               "the command line.\n",
               bAsked ? stdout : stderr);
    // The return value becomes the exit status: 0 after --help, and 2 when the text was printed
    // because of a mistake, as the text itself lists.
    return bAsked ? 0 : 2;
}

// A mistake on the command line, named, with the way to the help text.
int UsageError(const std::string& strWhat)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 strWhat.c_str(), kProgram);
    // Every command-line mistake ends with status 2; main returns this value directly.
    return 2;
}

// Accepts base-10 integers only. Empty input, trailing characters, values outside long (strtol
// then sets ERANGE) and values outside int are all rejected, and *pn is then left unchanged.
// strtol skips leading blanks.
bool ParseInt(const char* psz, int* pn)
{
    errno = 0;
    char* pEnd = nullptr;
    long n = std::strtol(psz, &pEnd, 10);
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || n < INT_MIN || n > INT_MAX) {
        return false;
    }
    *pn = static_cast<int>(n);
    return true;
}

// Base 0 lets the seed be written in decimal, 0x hex or 0-prefixed octal. strtoull would turn a
// leading minus into a large wrapped value, hence the separate '-' test.
bool ParseSeed(const char* psz, uint64_t* pn)
{
    errno = 0;
    char* pEnd = nullptr;
    unsigned long long n = std::strtoull(psz, &pEnd, 0);
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || *psz == '-') {
        return false;
    }
    *pn = n;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    SampleDbOptions options;
    bool bTarget = false;
    std::string strSummary;
    std::string strOut;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        // An option's value is the next argument, or null when the option is last; each option
        // that consumes it advances i past it.
        const char* pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
        // Reports its own error and returns false, so each caller only has to return 2.
        auto intOption = [&](const char* pszName, int* pn) {
            if (pszValue == nullptr) {
                UsageError(std::string(pszName) + " needs a number");
                return false;
            }
            if (!ParseInt(pszValue, pn)) {
                UsageError(std::string(pszName) + ": '" + pszValue + "' is not a number");
                return false;
            }
            ++i;
            return true;
        };
        // An option given twice keeps its last value, since each occurrence simply overwrites the
        // field.
        if (std::strcmp(pszArg, "--target") == 0) {
            if (pszValue == nullptr) {
                return UsageError("--target needs Corvid200, Veyra300 or Veyra400");
            }
            if (!SampleTargetFromName(pszValue, &options.target)) {
                return UsageError(std::string("--target: '") + pszValue +
                                  "' is not Corvid200, Veyra300 or Veyra400");
            }
            bTarget = true;
            ++i;
        } else if (std::strcmp(pszArg, "--channels") == 0) {
            if (!intOption(pszArg, &options.channels)) {
                return 2;
            }
        } else if (std::strcmp(pszArg, "--satellites") == 0) {
            if (!intOption(pszArg, &options.satellites)) {
                return 2;
            }
        } else if (std::strcmp(pszArg, "--tps-per-satellite") == 0) {
            if (!intOption(pszArg, &options.tpsPerSatellite)) {
                return 2;
            }
        } else if (std::strcmp(pszArg, "--groups") == 0) {
            if (!intOption(pszArg, &options.groups)) {
                return 2;
            }
        } else if (std::strcmp(pszArg, "--seed") == 0) {
            if (pszValue == nullptr || !ParseSeed(pszValue, &options.seed)) {
                return UsageError(std::string("--seed: '") + (pszValue ? pszValue : "") +
                                  "' is not a non-negative number");
            }
            ++i;
        } else if (std::strcmp(pszArg, "--summary") == 0) {
            if (pszValue == nullptr) {
                return UsageError("--summary needs a FILE.dat");
            }
            strSummary = pszValue;
            ++i;
        } else if (std::strcmp(pszArg, "--help") == 0 || std::strcmp(pszArg, "-h") == 0) {
            return Usage(true);
        } else if (std::strcmp(pszArg, "--version") == 0) {
            std::printf("%s %s\n", kProgram, VELMORA_VERSION);
            return 0;
        } else if (pszArg[0] == '-' && pszArg[1] != '\0') {
            return UsageError(std::string("unknown option ") + pszArg);
        } else if (strOut.empty()) {
            strOut = pszArg;
        } else {
            return UsageError(std::string("one OUT.dat only: '") + pszArg + "' is one too many");
        }
    }

    std::string strError;
    // Summary mode is decided first, and it rejects only --target and OUT.dat; any count options
    // or --seed given with it are ignored.
    if (!strSummary.empty()) {
        if (bTarget || !strOut.empty()) {
            return UsageError("--summary takes no --target and no OUT.dat");
        }
        std::string strText;
        if (!SummarizeSampleDb(strSummary, &strText, &strError)) {
            std::fprintf(stderr, "velmora-sampledb: %s\n", strError.c_str());
            return 1;
        }
        std::fputs(strText.c_str(), stdout);
        return 0;
    }
    // With no arguments at all, the usage goes to standard error with status 2.
    if (argc < 2) {
        return Usage();
    }
    if (!bTarget) {
        return UsageError("--target is needed");
    }
    if (strOut.empty()) {
        return UsageError("OUT.dat is missing");
    }
    // The range checks on the counts happen inside WriteSampleDb, and its message is printed here
    // like any other write error.
    if (!WriteSampleDb(strOut, options, &strError)) {
        std::fprintf(stderr, "velmora-sampledb: %s\n", strError.c_str());
        return 1;
    }
    return 0;
}
