#pragma once
// What the statement layer's benchmarks share: generated Veyra400 databases
// of 5,000 and 19,999 channels (one connection each, switched into g_db),
// a way back to a database's first state, and a reporter that prints each
// measured action as a multiple of its floor (the least work SQLite needs for
// the same result, measured in the same run) and its growth from 5,000 to
// 19,999 channels next to the floor's.
//
// With --benchmark_repetitions=N the medians are compared; on a busy machine
// add --benchmark_enable_random_interleaving=true so that both sides of a
// ratio see the same load.

#include "db/db_globals.h"
#include "db/statement_cache.h"
#include "sample_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr int kSizes[] = {5000, 19999};

class Databases {
public:
    Databases()
    {
        std::string strTemplate =
                (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (mkdtemp(strTemplate.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_dir = strTemplate;
        for (int nChannels : kSizes) {
            std::string strPath = (m_dir / ("channels-" + std::to_string(nChannels) + ".dat"));
            SampleDbOptions options;
            options.target = SampleTarget::Veyra400;
            options.channels = nChannels;
            options.satellites = 24;
            options.tpsPerSatellite = 40;
            options.groups = 8;
            std::string strError;
            Entry entry;
            if (!WriteSampleDb(strPath, options, &strError) ||
                sqlite3_open(strPath.c_str(), &entry.pDb) != SQLITE_OK ||
                sqlite3_open(":memory:", &entry.pPristine) != SQLITE_OK ||
                !Copy(entry.pDb, entry.pPristine)) {
                std::fprintf(stderr, "cannot prepare %s: %s\n", strPath.c_str(), strError.c_str());
                std::exit(1);
            }
            m_entries[nChannels] = entry;
        }
        SetActiveTarget(kTargetVeyra400);
        g_bChannelSdt = ChannelSdtForRevision(g_pszExpectedRevision);
    }

    ~Databases()
    {
        DbReleaseStatements();
        g_db = nullptr;
        for (auto& [nChannels, entry] : m_entries) {
            sqlite3_close(entry.pDb);
            sqlite3_close(entry.pPristine);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

    // Makes the database of nChannels the working connection.
    sqlite3* Use(int nChannels)
    {
        g_db = m_entries.at(nChannels).pDb;
        return g_db;
    }

    // Puts the database of nChannels back as it was generated.
    void Restore(int nChannels)
    {
        const Entry& entry = m_entries.at(nChannels);
        if (!Copy(entry.pPristine, entry.pDb)) {
            std::fprintf(stderr, "cannot restore the %d-channel database\n", nChannels);
            std::exit(1);
        }
    }

private:
    struct Entry {
        sqlite3* pDb = nullptr;
        sqlite3* pPristine = nullptr;
    };

    static bool Copy(sqlite3* pFrom, sqlite3* pTo)
    {
        sqlite3_backup* pBackup = sqlite3_backup_init(pTo, "main", pFrom, "main");
        if (pBackup == nullptr) {
            return false;
        }
        sqlite3_backup_step(pBackup, -1);
        return sqlite3_backup_finish(pBackup) == SQLITE_OK;
    }

    std::filesystem::path m_dir;
    std::map<int, Entry> m_entries;
};

// Keeps the console output and remembers each benchmark's time per
// iteration (the median of the repetitions when there are several).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            std::string strName = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration && m_medians.count(strName) == 0) {
                m_times[strName] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[strName] = run.GetAdjustedRealTime();
                m_medians[strName] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One line per size: measured / floor; then both growths. Returns false
    // when a time is missing (a filtered or failed run).
    bool PrintRatio(const char* pszWhat, const std::string& strMeasured,
                    const std::string& strFloor, double dLimit) const
    {
        double aMeasured[2] = {};
        double aFloor[2] = {};
        for (int i = 0; i < 2; ++i) {
            std::string strArg = "/" + std::to_string(kSizes[i]);
            auto m = m_times.find(strMeasured + strArg);
            auto f = m_times.find(strFloor + strArg);
            if (m == m_times.end() || f == m_times.end() || f->second <= 0) {
                return false;
            }
            aMeasured[i] = m->second;
            aFloor[i] = f->second;
            double dRatio = aMeasured[i] / aFloor[i];
            std::printf("%-34s %5d channels: %6.2fx its floor (limit %.1f) %s\n", pszWhat,
                        kSizes[i], dRatio, dLimit, dRatio <= dLimit ? "OK" : "OVER");
        }
        std::printf("%-34s growth %d -> %d: %.2fx (floor %.2fx, rows %.2fx)\n", pszWhat, kSizes[0],
                    kSizes[1], aMeasured[1] / aMeasured[0], aFloor[1] / aFloor[0],
                    static_cast<double>(kSizes[1]) / kSizes[0]);
        return true;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_medians;
};

}  // namespace bench
