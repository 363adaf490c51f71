#pragma once
// What the channel list's benchmarks share: generated Veyra400 databases of
// any size from 5,000 to 19,999 channels (made when first used, one
// connection each, switched into g_db), a way back to a database's first
// state, a single sample database as g_db (OpenSampleDb), the sizes every
// measure runs at (a Google Benchmark range, so each
// measure shows its growth), the programs' main (RunWithDatabases), and a
// reporter (times_reporter.h) that prints each measured action
// as a multiple of its floor (the least work SQLite needs for the same
// result, measured in the same run) at every size, and its growth from the
// smallest to the largest size next to the floor's.
//
// With --benchmark_repetitions=N the medians are compared; on a busy machine
// add --benchmark_enable_random_interleaving=true so that both sides of a
// ratio see the same load.

#include "db/db_globals.h"
#include "db/statement_cache.h"
#include "sample_db.h"
#include "scratch_dir.h"
#include "times_reporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr int kSmallest = 5000;
inline constexpr int kLargest = 19999;

// The sizes of every measure: 5,000, 8,192, 16,384 and 19,999 rows, with the
// fitted complexity (state.SetComplexityN) printed after them.
inline void Sizes(benchmark::internal::Benchmark* pBench)
{
    pBench->RangeMultiplier(2)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond);
    pBench->Complexity();
}

// The row count of a run (its argument), also the n of the fitted
// complexity.
inline int Rows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    state.SetComplexityN(n);
    return n;
}

// Veyra400 active, as every benchmark runs.
inline void ActivateVeyra400()
{
    SetActiveTarget(kTargetVeyra400);
    g_bChannelSdt = ChannelSdtForRevision(g_pszExpectedRevision);
}

// Writes a sample database at strPath and opens it as g_db, with Veyra400
// active; false, and the reason on stderr, when it cannot.
inline bool OpenSampleDb(const std::string& strPath, const SampleDbOptions& options)
{
    std::string strError;
    if (!WriteSampleDb(strPath, options, &strError) ||
        sqlite3_open(strPath.c_str(), &g_db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", strPath.c_str(), strError.c_str());
        return false;
    }
    ActivateVeyra400();
    return true;
}

class Databases {
public:
    Databases() { ActivateVeyra400(); }

    ~Databases()
    {
        DbReleaseStatements();
        g_db = nullptr;
        for (auto& [nChannels, entry] : m_entries) {
            sqlite3_close(entry.pDb);
            sqlite3_close(entry.pPristine);
        }
    }

    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

    // Makes the database of nChannels the working connection.
    sqlite3* Use(int nChannels)
    {
        g_db = Get(nChannels).pDb;
        return g_db;
    }

    // Puts the database of nChannels back as it was generated.
    void Restore(int nChannels)
    {
        const Entry& entry = Get(nChannels);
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

    const Entry& Get(int nChannels)
    {
        auto it = m_entries.find(nChannels);
        if (it != m_entries.end()) {
            return it->second;
        }
        std::string strPath = (m_dir.Path() / ("channels-" + std::to_string(nChannels) + ".dat"));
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
        return m_entries[nChannels] = entry;
    }

    static bool Copy(sqlite3* pFrom, sqlite3* pTo)
    {
        sqlite3_backup* pBackup = sqlite3_backup_init(pTo, "main", pFrom, "main");
        if (pBackup == nullptr) {
            return false;
        }
        sqlite3_backup_step(pBackup, -1);
        return sqlite3_backup_finish(pBackup) == SQLITE_OK;
    }

    ScratchDir m_dir;  // goes after the connections on its files are closed
    std::map<int, Entry> m_entries;
};

namespace detail {
inline Databases* g_pDatabases = nullptr;  // while RunWithDatabases runs
}  // namespace detail

// The database of nChannels as the working connection (g_db), and back to
// its first state: for benchmarks run by RunWithDatabases.
inline sqlite3* UseDb(int nChannels)
{
    return detail::g_pDatabases->Use(nChannels);
}

inline void RestoreDb(int nChannels)
{
    detail::g_pDatabases->Restore(nChannels);
}

// A benchmark program's main: runs the benchmarks the command line names
// with one set of Databases, then printRatios with their times.
inline int RunWithDatabases(int* pArgc, char** argv,
                            const std::function<void(const TimesReporter&)>& printRatios)
{
    benchmark::Initialize(pArgc, argv);
    Databases databases;
    detail::g_pDatabases = &databases;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printRatios(reporter);
    detail::g_pDatabases = nullptr;
    return 0;
}

// Prepared statements of a floor, finalized together; a statement that does
// not prepare ends the program.
class Prepared {
public:
    explicit Prepared(sqlite3* pDb) : m_pDb(pDb) {}
    ~Prepared()
    {
        for (sqlite3_stmt* p : m_stmts) {
            sqlite3_finalize(p);
        }
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    sqlite3_stmt* Add(const char* pszSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", pszSql, sqlite3_errmsg(m_pDb));
            std::exit(1);
        }
        m_stmts.push_back(pStmt);
        return pStmt;
    }

private:
    sqlite3* m_pDb;
    std::vector<sqlite3_stmt*> m_stmts;
};

// Runs a statement that returns no rows once and makes it ready again.
inline bool Run(sqlite3_stmt* pStmt)
{
    const int rc = sqlite3_step(pStmt);
    sqlite3_reset(pStmt);
    return rc == SQLITE_DONE;
}

// The floor of Renumber: the least work that gives its file. Renumbering
// writes the listed channels again (their rows are deleted and inserted in
// list order with their new numbers, every other cell as stored), so the
// floor does the same with bare prepared statements, each prepared once: the
// rows into a temporary table keyed by their new number, one DELETE of the
// listed rows, one INSERT ... SELECT back, in one transaction.
class RenumberFloor {
public:
    explicit RenumberFloor(sqlite3* pDb) : m_stmts(pDb)
    {
        sqlite3_exec(pDb,
                     "CREATE TEMP TABLE IF NOT EXISTS bench_renumbered (ch_order INTEGER PRIMARY "
                     "KEY, ch_id, ch_seq, name, nit_id, pg_id, sat_id, cas_type, media_mode, "
                     "video_pid, audio_pid, pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, "
                     "hide, day, SDT_ID)",
                     nullptr, nullptr, nullptr);
        m_pBegin = m_stmts.Add("BEGIN");
        m_pCommit = m_stmts.Add("COMMIT");
        m_pClear = m_stmts.Add("DELETE FROM temp.bench_renumbered");
        m_pCopy = m_stmts.Add(
                "INSERT INTO temp.bench_renumbered SELECT ?, ch_id, ch_seq, name, nit_id, "
                "pg_id, sat_id, cas_type, media_mode, video_pid, audio_pid, pcr_pid, "
                "pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day, SDT_ID FROM "
                "ChannelInfo WHERE ch_id = ?");
        m_pDelete = m_stmts.Add("DELETE FROM ChannelInfo WHERE ch_id < 20000");
        m_pInsert =
                m_stmts.Add("INSERT INTO ChannelInfo SELECT ch_id, ch_seq, name, nit_id, pg_id, "
                            "sat_id, cas_type, media_mode, video_pid, audio_pid, pcr_pid, pmt_pid, "
                            "pch_id, tuner_id, audio_mode, lock, hide, day, ch_order, SDT_ID FROM "
                            "temp.bench_renumbered ORDER BY ch_order");
    }
    RenumberFloor(const RenumberFloor&) = delete;
    RenumberFloor& operator=(const RenumberFloor&) = delete;

    // The channels of ids (in list order) numbered 1, 2, 3, ...
    bool Run(const std::vector<uint16_t>& ids)
    {
        bool bOk = bench::Run(m_pBegin) && bench::Run(m_pClear);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            sqlite3_bind_int(m_pCopy, 1, static_cast<int>(i + 1));
            sqlite3_bind_int(m_pCopy, 2, ids[i]);
            bOk = bench::Run(m_pCopy) && bOk;
        }
        bOk = bench::Run(m_pDelete) && bench::Run(m_pInsert) && bench::Run(m_pClear) && bOk;
        return bench::Run(m_pCommit) && bOk;
    }

private:
    Prepared m_stmts;
    sqlite3_stmt* m_pBegin = nullptr;
    sqlite3_stmt* m_pCommit = nullptr;
    sqlite3_stmt* m_pClear = nullptr;
    sqlite3_stmt* m_pCopy = nullptr;
    sqlite3_stmt* m_pDelete = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
};

// The listed channel ids in list order (by ch_order).
inline std::vector<uint16_t> ListedIds(sqlite3* pDb)
{
    std::vector<uint16_t> ids;
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order",
                       -1, &pStmt, nullptr);
    while (sqlite3_step(pStmt) == SQLITE_ROW) {
        ids.push_back(static_cast<uint16_t>(sqlite3_column_int(pStmt, 0)));
    }
    sqlite3_finalize(pStmt);
    return ids;
}

}  // namespace bench
