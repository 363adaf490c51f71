#pragma once
// A console reporter that also keeps each run's time per iteration, for the
// ratios a benchmark prints after its runs. A run is kept under its full
// name (with arguments and options, "BM_Filter/1") and, when it takes no
// arguments, under its function name too ("BM_Save").

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (run.run_name.args.empty())
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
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

    std::map<std::string, double> m_times;
};

}  // namespace bench
