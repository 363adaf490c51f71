// 5,000 selected channels dropped on an empty favourite group (the channel
// list's DropOnGroup: one transaction, a look-up and an insert per channel),
// against the raw inserts the same rows need: one transaction and one
// prepared INSERT per entry with every value known beforehand, measured in
// the same run. Run by hand: bench_fav_drop.
//
// The summary line gives the drop's time as a multiple of the raw inserts.

#include "bench_db.h"
#include "db/db_globals.h"
#include "db/statement_cache.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample database's channel count; main selects every list row, so both checks below expect
// exactly this many rows in the group.
constexpr int kChannels = 5000;
// EmptyGroup and the count queries name group 1 in their SQL, so this value and those strings must
// change together.
constexpr int kGroup = 1;

// Set by main only while RunSpecifiedBenchmarks runs, so the benchmarks work only inside that
// window.
CVelmoraView* g_pView = nullptr;
// Each message box the hook in main answers adds one; any box during the drops fails
// BM_DropOnGroup's final check even if the rows are right.
int g_nBoxes = 0;

// A failure is only printed, not returned, so callers go on after it.
void Exec(const char* pszSql)
{
    if (sqlite3_exec(g_db, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", pszSql, sqlite3_errmsg(g_db));
}

// Returns the first column of the first row, or -1 when the query does not prepare or gives no
// row.
long long Count(const char* pszSql)
{
    sqlite3_stmt* pStmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(g_db, pszSql, -1, &pStmt, nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW)
        n = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    return n;
}

// Runs before every iteration, outside the timing, so each drop starts from an empty group and
// adds kChannels rows.
void EmptyGroup()
{
    Exec("DELETE FROM FAVListInfo WHERE FAVGRP_ID = 1");
}

void BM_DropOnGroup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EmptyGroup();
        state.ResumeTiming();
        if (!g_pView->DropOnGroup(kGroup))
            state.SkipWithError("the drop failed");
    }
    // The group is emptied before each iteration, so this count reflects only the last drop.
    if (Count("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 1") != kChannels || g_nBoxes != 0)
        state.SkipWithError("the drop did not add every channel once");
}
BENCHMARK(BM_DropOnGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows written the plainest way: ids, names and order values read
// beforehand, one transaction, one prepared INSERT.
void BM_RawInserts(benchmark::State& state)
{
    // What each insert needs, read once before timing so the loop only binds and steps.
    struct Entry {
        int nChId;
        std::string strName;
    };
    std::vector<Entry> entries;
    {
        sqlite3_stmt* pStmt = nullptr;
        sqlite3_prepare_v2(
                g_db, "SELECT ch_id, name FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order",
                -1, &pStmt, nullptr);
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            const auto* psz = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 1));
            // A NULL name becomes an empty string, so c_str() below always has a string to point
            // at.
            entries.push_back({sqlite3_column_int(pStmt, 0), psz ? psz : ""});
        }
        sqlite3_finalize(pStmt);
    }
    for (auto _ : state) {
        state.PauseTiming();
        EmptyGroup();
        // Both run after the group is emptied and outside the timing; coalesce gives 1 on an empty
        // table, and a remaining maximum of 40 would make the ids 41 to 5,040.
        const long long nNextId = Count("SELECT coalesce(max(favlist_id),0)+1 FROM FAVListInfo");
        const long long nNextSeq = Count("SELECT coalesce(max(favlist_seq),0)+1 FROM FAVListInfo");
        state.ResumeTiming();
        Exec("BEGIN");
        sqlite3_stmt* pInsert = nullptr;
        // Prepared inside the timed part of every iteration; parameters in order are group, id,
        // name, seq and channel id, with the last two values fixed literals.
        sqlite3_prepare_v2(g_db, "INSERT INTO FAVListInfo VALUES (?, ?, ?, ?, ?, 0, 1)", -1,
                           &pInsert, nullptr);
        for (size_t i = 0; i < entries.size(); ++i) {
            sqlite3_bind_int(pInsert, 1, kGroup);
            sqlite3_bind_int64(pInsert, 2, nNextId + static_cast<long long>(i));
            // SQLITE_STATIC needs the text to outlive the step, which holds because entries lives
            // until the function returns.
            sqlite3_bind_text(pInsert, 3, entries[i].strName.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(pInsert, 4, nNextSeq + static_cast<long long>(i));
            sqlite3_bind_int(pInsert, 5, entries[i].nChId);
            // The error is recorded, but the loop still inserts the remaining rows.
            if (sqlite3_step(pInsert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(pInsert);
        }
        sqlite3_finalize(pInsert);
        Exec("COMMIT");
    }
    if (Count("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 1") != kChannels)
        state.SkipWithError("the inserts did not add every channel");
}
BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // qputenv replaces any value already set, so this program always runs offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const bench::ScratchDir dir;
    const std::string strPath = (dir.Path() / "fav.dat").string();
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.channels = kChannels;
    if (!bench::OpenSampleDb(strPath, options))
        return 1;
    // Every message box is answered with IDOK without being shown, and counted.
    framework::MessageBoxes::SetHook([](const framework::MessageBoxRequest&) {
        ++g_nBoxes;
        return IDOK;
    });

    framework::Document doc;
    {
        // The view lives only inside this block, so it is destroyed before the statements are
        // released and g_db is closed.
        auto pView = std::make_unique<CVelmoraView>(&doc);
        pView->OnInitialUpdate();
        CRecordListCtrl& list = *pView->ListCtrl();
        for (int r = 0; r < list.GetItemCount(); ++r)
            list.SetRowSelected(r, true);
        g_pView = pView.get();

        bench::TimesReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        g_pView = nullptr;

        // These benchmarks take no argument, so their times are stored under their bare names.
        const auto measured = reporter.m_times.find("BM_DropOnGroup");
        const auto reference = reporter.m_times.find("BM_RawInserts");
        if (measured != reporter.m_times.end() && reference != reporter.m_times.end() &&
            reference->second > 0)
            std::printf("DropOnGroup of %d channels / raw inserts: %.1f\n", kChannels,
                        measured->second / reference->second);
    }

    // sqlite3_close returns SQLITE_BUSY while prepared statements remain, so the cached ones are
    // released first.
    DbReleaseStatements();
    sqlite3_close(g_db);
    g_db = nullptr;
    return 0;
}
