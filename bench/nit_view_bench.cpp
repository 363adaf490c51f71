// The NIT Edit screen on a database of 200 satellites and 5,000
// transponders: opening it (the satellite list filled) and clicking through
// every satellite (each click fills the transponder list), against the raw
// SQLite reads the two lists need (one prepared statement each, every row
// stepped, every cell read) measured in the same run. Run by hand:
// bench_nit_view (on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise).
//
// The summary line gives the screen's time as a multiple of the raw reads.

#include "bench_db.h"
#include "db/db_globals.h"
#include "editors/channels/nit_view.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/document.h"

#include <QApplication>
#include <QMouseEvent>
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

constexpr int kSatellites = 200;
constexpr int kTpsPerSatellite = 25;

framework::Document* g_pDoc = nullptr;

// Reads every cell of every row of a prepared statement.
int StepAll(sqlite3_stmt* pStmt)
{
    int nRows = 0;
    while (sqlite3_step(pStmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(pStmt); ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(pStmt, c));
        }
        ++nRows;
    }
    sqlite3_reset(pStmt);
    return nRows;
}

void Click(CRecordListCtrl& list, int nRow)
{
    const QPointF pt = list.GetRowRect(nRow).center();
    const QPointF global = list.viewport()->mapToGlobal(pt);
    QMouseEvent press(QEvent::MouseButtonPress, pt, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QCoreApplication::sendEvent(list.viewport(), &release);
}

// Opening the screen: the satellite list filled (painting waits for the
// event loop and is left out).
void BM_OpenScreen(benchmark::State& state)
{
    CNITView view(g_pDoc);
    view.resize(900, 600);
    view.show();
    for (auto _ : state) {
        view.OnInitialUpdate();
        if (view.SatList()->GetItemCount() != kSatellites)
            state.SkipWithError("satellites missing");
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenScreen)->Unit(benchmark::kMillisecond);

// Clicking every satellite once: the transponder list filled for each;
// with bPaint the screen is also painted after every click, as a user
// sees it.
void ClickEverySatellite(benchmark::State& state, bool bPaint)
{
    CNITView view(g_pDoc);
    view.resize(900, 600);
    view.show();
    view.OnInitialUpdate();
    QCoreApplication::processEvents();
    CRecordListCtrl& sats = *view.SatList();
    for (auto _ : state) {
        int nShown = 0;
        for (int r = 0; r < kSatellites; ++r) {
            sats.EnsureRowVisible(r);
            Click(sats, r);
            if (bPaint)
                QCoreApplication::processEvents();
            nShown += view.TpList()->GetItemCount();
        }
        if (nShown != kSatellites * kTpsPerSatellite)
            state.SkipWithError("transponders missing");
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
void BM_ClickEverySatellite(benchmark::State& state)
{
    ClickEverySatellite(state, false);
}
BENCHMARK(BM_ClickEverySatellite)->Unit(benchmark::kMillisecond);
void BM_ClickEverySatelliteAndPaint(benchmark::State& state)
{
    ClickEverySatellite(state, true);
}
BENCHMARK(BM_ClickEverySatelliteAndPaint)->Unit(benchmark::kMillisecond);

void BM_RawSatelliteRead(benchmark::State& state)
{
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(g_db, "SELECT SAT_ID, Name, position, SAT_seq FROM SATInfo ORDER BY SAT_seq",
                       -1, &pStmt, nullptr);
    for (auto _ : state) {
        if (StepAll(pStmt) != kSatellites)
            state.SkipWithError("satellites missing");
    }
    sqlite3_finalize(pStmt);
}
BENCHMARK(BM_RawSatelliteRead)->Unit(benchmark::kMillisecond);

void BM_RawTpReads(benchmark::State& state)
{
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(g_db, "SELECT * FROM NITInfo WHERE SAT_ID = ?", -1, &pStmt, nullptr);
    for (auto _ : state) {
        int nRows = 0;
        for (int nSat = 1; nSat <= kSatellites; ++nSat) {
            sqlite3_bind_int(pStmt, 1, nSat);
            nRows += StepAll(pStmt);
        }
        if (nRows != kSatellites * kTpsPerSatellite)
            state.SkipWithError("transponders missing");
    }
    sqlite3_finalize(pStmt);
}
BENCHMARK(BM_RawTpReads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const bench::ScratchDir dir;
    const std::string strPath = (dir.Path() / "nit.dat").string();
    SampleDbOptions options;
    options.target = SampleTarget::Veyra400;
    options.satellites = kSatellites;
    options.tpsPerSatellite = kTpsPerSatellite;
    options.channels = 2000;
    if (!bench::OpenSampleDb(strPath, options))
        return 1;
    auto pDoc = std::make_unique<framework::Document>();
    g_pDoc = pDoc.get();

    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    pDoc.reset();
    sqlite3_close(g_db);
    g_db = nullptr;

    const double dOpen = reporter.Ratio("BM_OpenScreen", "BM_RawSatelliteRead");
    const double dClicks = reporter.Ratio("BM_ClickEverySatellite", "BM_RawTpReads");
    const auto time = [&reporter](const char* pszName) {
        const auto it = reporter.m_times.find(pszName);
        return it == reporter.m_times.end() ? -1.0 : it->second;
    };
    const double dFill = time("BM_OpenScreen") + time("BM_ClickEverySatellite");
    const double dRaw = time("BM_RawSatelliteRead") + time("BM_RawTpReads");
    if (dOpen > 0)
        std::printf("Satellite list filled / raw satellite read: %.2f\n", dOpen);
    if (dClicks > 0)
        std::printf("Transponder lists of 200 clicks filled / raw transponder reads: %.2f\n",
                    dClicks);
    if (dRaw > 0)
        std::printf("Both lists / raw reads: %.2f\n", dFill / dRaw);
    const double dPainted = time("BM_ClickEverySatelliteAndPaint");
    if (dPainted > 0)
        std::printf("One click, list filled and screen painted: %.2f ms\n", dPainted / kSatellites);
    return 0;
}
