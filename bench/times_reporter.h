#pragma once
// A console reporter that also keeps each run's time per iteration (the
// median of the repetitions when there are several), for the ratios a
// benchmark prints after its runs. A run is kept under its full name (with
// arguments and options, "BM_Filter/1") and, when it takes no arguments,
// under its function name too ("BM_Save").

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string strName = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && m_medians.count(strName) == 0) {
                Keep(run, strName);
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                Keep(run, strName);
                m_medians.insert(strName);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // measured / floor; -1 when either did not run (filtered out or failed).
    double Ratio(const char* pszMeasured, const char* pszFloor) const
    {
        const auto measured = m_times.find(pszMeasured);
        const auto floor = m_times.find(pszFloor);
        if (measured == m_times.end() || floor == m_times.end() || floor->second <= 0)
            return -1;
        return measured->second / floor->second;
    }

    // For benchmarks run at several sizes ("BM_Fill/5000"): one line per
    // size, measured / floor; then both growths from the smallest size to
    // the largest, beside the growth of n and of n log n. A limit of 0
    // prints the ratio without a verdict. False when a time is missing (a
    // filtered or failed run).
    bool PrintRatio(const char* pszWhat, const std::string& strMeasured,
                    const std::string& strFloor, double dLimit) const
    {
        std::map<int, std::pair<double, double>> sizes;  // n -> (measured, floor)
        for (const auto& [strName, dTime] : m_times) {
            for (const std::string* pName : {&strMeasured, &strFloor}) {
                if (strName.rfind(*pName + "/", 0) != 0)
                    continue;
                const int n = std::atoi(strName.c_str() + pName->size() + 1);
                (pName == &strMeasured ? sizes[n].first : sizes[n].second) = dTime;
            }
        }
        std::erase_if(sizes, [](const auto& size) {
            return size.second.first <= 0 || size.second.second <= 0;
        });
        if (sizes.empty())
            return false;
        for (const auto& [n, times] : sizes) {
            const double dRatio = times.first / times.second;
            if (dLimit > 0) {
                std::printf("%-30s %5d rows: %6.2fx its floor (limit %.1f) %s\n", pszWhat, n,
                            dRatio, dLimit, dRatio <= dLimit ? "OK" : "OVER");
            } else {
                std::printf("%-30s %5d rows: %6.2fx the floor\n", pszWhat, n, dRatio);
            }
        }
        const auto& [nFirst, first] = *sizes.begin();
        const auto& [nLast, last] = *sizes.rbegin();
        if (nLast > nFirst) {
            const double dRows = static_cast<double>(nLast) / nFirst;
            std::printf("%-30s growth %d -> %d: %.2fx (floor %.2fx; n %.2fx, n log n %.2fx)\n",
                        pszWhat, nFirst, nLast, last.first / first.first,
                        last.second / first.second, dRows,
                        dRows * std::log(static_cast<double>(nLast)) / std::log(nFirst));
        }
        return true;
    }

    std::map<std::string, double> m_times;

private:
    void Keep(const Run& run, const std::string& strName)
    {
        m_times[strName] = run.GetAdjustedRealTime();
        if (run.run_name.args.empty())
            m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    std::set<std::string> m_medians;
};

}  // namespace bench
