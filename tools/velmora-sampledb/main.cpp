// velmora-sampledb: writes a realistic receiver database, or summarises one.
//
//   velmora-sampledb --target Corvid200|Veyra300|Veyra400 [--channels N]
//                    [--satellites N] [--tps-per-satellite N] [--groups N]
//                    [--seed S] OUT.dat
//   velmora-sampledb --summary FILE.dat

#include "sample_db.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: velmora-sampledb --target Corvid200|Veyra300|Veyra400 [--channels N]\n"
                 "                        [--satellites N] [--tps-per-satellite N] [--groups N]\n"
                 "                        [--seed S] OUT.dat\n"
                 "       velmora-sampledb --summary FILE.dat\n"
                 "\n"
                 "Writes a database the receiver of that target accepts (defaults: 200 channels,\n"
                 "8 satellites, 6 transponders each, 4 favourite groups, seed 1). The same\n"
                 "options and seed always give the same file.\n");
    return 2;
}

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
        const char* pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
        auto intOption = [&](const char* pszName, int* pn) {
            if (pszValue == nullptr || !ParseInt(pszValue, pn)) {
                std::fprintf(stderr, "velmora-sampledb: %s needs a number\n", pszName);
                return false;
            }
            ++i;
            return true;
        };
        if (std::strcmp(pszArg, "--target") == 0) {
            if (pszValue == nullptr || !SampleTargetFromName(pszValue, &options.target)) {
                std::fprintf(
                        stderr,
                        "velmora-sampledb: --target must be Corvid200, Veyra300 or Veyra400\n");
                return 2;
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
                std::fprintf(stderr, "velmora-sampledb: --seed needs a non-negative number\n");
                return 2;
            }
            ++i;
        } else if (std::strcmp(pszArg, "--summary") == 0) {
            if (pszValue == nullptr) {
                return Usage();
            }
            strSummary = pszValue;
            ++i;
        } else if (std::strcmp(pszArg, "--help") == 0 || std::strcmp(pszArg, "-h") == 0) {
            Usage();
            return 0;
        } else if (pszArg[0] == '-' && pszArg[1] != '\0') {
            std::fprintf(stderr, "velmora-sampledb: unknown option %s\n", pszArg);
            return Usage();
        } else if (strOut.empty()) {
            strOut = pszArg;
        } else {
            return Usage();
        }
    }

    std::string strError;
    if (!strSummary.empty()) {
        if (bTarget || !strOut.empty()) {
            return Usage();
        }
        std::string strText;
        if (!SummarizeSampleDb(strSummary, &strText, &strError)) {
            std::fprintf(stderr, "velmora-sampledb: %s\n", strError.c_str());
            return 1;
        }
        std::fputs(strText.c_str(), stdout);
        return 0;
    }
    if (!bTarget || strOut.empty()) {
        return Usage();
    }
    if (!WriteSampleDb(strOut, options, &strError)) {
        std::fprintf(stderr, "velmora-sampledb: %s\n", strError.c_str());
        return 1;
    }
    return 0;
}
