// The channel list as the user waits for it, from 5,000 to 19,999 channels
// (a range; the fitted complexity follows each measure), each against the
// least work giving the same result, measured in the same run. Run by hand:
// bench_record_list [--benchmark_repetitions=3] (offscreen; no display
// needed).
//
//   BM_ListFill          empty the shown list, fill it from the database
//                        (ListChannelRows: channels with their satellite,
//                        tuning and provider), lay it out and paint the first
//                        page
//   BM_JoinedQuery       floor: one prepared joined query returning the same
//                        rows, every column read
//   BM_HeaderSortText    a header click on "Service" from fill order: the
//                        sorter reads the keys, sorts, reorders the rows, and
//                        the view does what it does after a reorder (the
//                        repaint of the visible page, the same for any order,
//                        is left out)
//   BM_HeaderSortNumber  the same on "SID", a numeric column
//   BM_HeaderSortNatural the same on "Service" in the language order the
//                        channel list uses (collation keys, digits as
//                        numbers)
//   BM_StdSortText /     floor: the same keys made (copied from a vector of
//   BM_StdSortNumber     them read beforehand) and std::sort with the same
//                        comparison, after the same untimed put-back and
//                        repaint of a shown list as the header click, so
//                        both start from the caches a repaint leaves
//   BM_StdSortNatural    floor: the collation key of each text (texts read
//                        beforehand) and std::sort of the keys
//   BM_RenumberList      Renumber of a list sorted by "Service": the ids from
//                        the rows, the rewrite (RenumberListedChannels), the
//                        numbers shown
//   BM_RenumberFloor     floor: the same rows written again with bare
//                        set-based statements (bench::RenumberFloor)
//
// The summary gives each ratio against its floor (limits: fill 3, sort 2,
// Renumber 2) at every size and the growth from 5,000 to 19,999 (linear is
// 4.0, n log n about 4.65).

#include "bench_db.h"
#include "db/db_globals.h"
#include "editors/common/list_sorter.h"
#include "editors/common/record_list_ctrl.h"
#include "sample_db.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kServiceColumn = 1;
constexpr int kSidColumn = 7;

std::unique_ptr<CRecordListCtrl> ShownChannelList()
{
    auto pList = std::make_unique<CRecordListCtrl>();
    pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    pList->resize(1000, 700);
    pList->show();
    QCoreApplication::processEvents();
    return pList;
}

void BM_ListFill(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    if (!bench::UseDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto pList = ShownChannelList();
    for (auto _ : state) {
        pList->DeleteAllItems();
        pList->LoadRecords(CRecordListCtrl::kLoadChannels);
        QCoreApplication::processEvents();  // layout and the first page painted
        if (pList->GetItemCount() != nChannels)
            state.SkipWithError("the list does not hold every channel");
    }
}
BENCHMARK(BM_ListFill)->Apply(bench::Sizes);

void BM_JoinedQuery(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    if (!bench::UseDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    constexpr const char* kSql =
            "SELECT c.ch_id, c.ch_order, c.name, c.media_mode, s.Name, t.frequency, "
            "t.symbol_rate, t.pol, c.pg_id, c.video_pid, c.audio_pid, c.pcr_pid, c.pmt_pid, "
            "c.lock, c.cas_type, c.hide, p.provider_name "
            "FROM ChannelInfo c LEFT JOIN SATInfo s ON s.SAT_ID = c.sat_id "
            "LEFT JOIN NITInfo t ON t.NIT_ID = c.nit_id "
            "LEFT JOIN SDTInfo p ON p.SDT_ID = c.SDT_ID "
            "WHERE c.ch_id < 20000 ORDER BY c.ch_order ASC";
    for (auto _ : state) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(g_db, kSql, -1, &pStmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(g_db));
            break;
        }
        int nRows = 0;
        long long nSum = 0;
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            for (int c = 0; c < 17; ++c) {
                if (c == 2 || c == 4 || c == 16) {
                    const unsigned char* pText = sqlite3_column_text(pStmt, c);
                    nSum += pText ? pText[0] : 0;
                } else {
                    nSum += sqlite3_column_int(pStmt, c);
                }
            }
            ++nRows;
        }
        sqlite3_finalize(pStmt);
        benchmark::DoNotOptimize(nSum);
        if (nRows != nChannels)
            state.SkipWithError("the query does not return every channel");
    }
}
BENCHMARK(BM_JoinedQuery)->Apply(bench::Sizes);

// A shown list filled with nChannels channels; null when the database
// cannot be opened.
std::unique_ptr<CRecordListCtrl> FilledList(int nChannels)
{
    if (!bench::UseDb(nChannels))
        return nullptr;
    auto pList = ShownChannelList();
    pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    QCoreApplication::processEvents();
    return pList;
}

// Untimed, before each click and each floor run: the list back in fill
// order (by "No"), repainted.
void PutBack(benchmark::State& state, CRecordListCtrl& list)
{
    state.PauseTiming();
    CListSorter(list, 0, true).Sort(true);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

QCollator NaturalCollator()
{
    QCollator collator(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

void HeaderSort(benchmark::State& state, int nColumn, bool bNumeric, bool bNatural = false)
{
    auto pList = FilledList(bench::Rows(state));
    if (!pList) {
        state.SkipWithError("cannot open the database");
        return;
    }
    for (auto _ : state) {
        PutBack(state, *pList);

        CListSorter sorter(*pList, nColumn, bNumeric);
        if (bNatural)
            sorter.SetNaturalOrder(QLocale(QLocale::English));
        sorter.Sort(true);
        pList->doItemsLayout();  // the view's own relayout; the repaint is left out
    }
}

void BM_HeaderSortText(benchmark::State& state)
{
    HeaderSort(state, kServiceColumn, false);
}
BENCHMARK(BM_HeaderSortText)->Apply(bench::Sizes);

void BM_HeaderSortNumber(benchmark::State& state)
{
    HeaderSort(state, kSidColumn, true);
}
BENCHMARK(BM_HeaderSortNumber)->Apply(bench::Sizes);

void BM_HeaderSortNatural(benchmark::State& state)
{
    HeaderSort(state, kServiceColumn, false, true);
}
BENCHMARK(BM_HeaderSortNatural)->Apply(bench::Sizes);

// The keys of one column in fill order.
std::vector<std::string> TextKeys(const CRecordListCtrl& list, int nColumn)
{
    std::vector<std::string> keys;
    for (int r = 0; r < list.GetItemCount(); ++r)
        keys.push_back(list.GetItemText(r, nColumn).toLatin1().toStdString());
    return keys;
}

void BM_StdSortText(benchmark::State& state)
{
    auto pList = FilledList(bench::Rows(state));
    if (!pList) {
        state.SkipWithError("cannot open the database");
        return;
    }
    const std::vector<std::string> keys = TextKeys(*pList, kServiceColumn);
    for (auto _ : state) {
        PutBack(state, *pList);
        std::vector<std::string> work = keys;  // the keys made: one copy of each
        std::sort(work.begin(), work.end(), [](const std::string& a, const std::string& b) {
            return CListSorter::CompareNoCase(a, b) < 0;
        });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortText)->Apply(bench::Sizes);

void BM_StdSortNumber(benchmark::State& state)
{
    auto pList = FilledList(bench::Rows(state));
    if (!pList) {
        state.SkipWithError("cannot open the database");
        return;
    }
    std::vector<int> keys;
    for (const std::string& key : TextKeys(*pList, kSidColumn))
        keys.push_back(std::atoi(key.c_str()));
    for (auto _ : state) {
        PutBack(state, *pList);
        std::vector<int> work = keys;
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortNumber)->Apply(bench::Sizes);

void BM_StdSortNatural(benchmark::State& state)
{
    auto pList = FilledList(bench::Rows(state));
    if (!pList) {
        state.SkipWithError("cannot open the database");
        return;
    }
    std::vector<QString> texts;
    for (int r = 0; r < pList->GetItemCount(); ++r)
        texts.push_back(pList->GetItemText(r, kServiceColumn));
    const QCollator collator = NaturalCollator();
    for (auto _ : state) {
        PutBack(state, *pList);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& text : texts)
            keys.push_back(collator.sortKey(text));
        std::sort(keys.begin(), keys.end(),
                  [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
                      return a.compare(b) < 0;
                  });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StdSortNatural)->Apply(bench::Sizes);

// Renumber as the channel list runs it, on a list sorted by "Service": the
// ids from the rows in their order, the rewrite, the numbers shown. The
// order alternates between name order and its reverse, so every iteration
// changes every number.
void BM_RenumberList(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    if (!bench::UseDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto pList = ShownChannelList();
    pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    CListSorter(*pList, kServiceColumn, false).Sort(true);
    QCoreApplication::processEvents();
    CChannelDb db;
    bool bAscending = true;
    for (auto _ : state) {
        state.PauseTiming();
        bAscending = !bAscending;
        CListSorter(*pList, kServiceColumn, false).Sort(bAscending);
        QCoreApplication::processEvents();
        state.ResumeTiming();

        std::vector<uint16_t> ids;
        ids.reserve(static_cast<size_t>(pList->GetItemCount()));
        for (int r = 0; r < pList->GetItemCount(); ++r)
            ids.push_back(static_cast<uint16_t>(pList->GetItemData(r)));
        if (db.RenumberListedChannels(ids.data(), static_cast<int>(ids.size())) != 0)
            state.SkipWithError("Renumber failed");
        pList->SetRowNumbers(0, 1);
    }
}
BENCHMARK(BM_RenumberList)->Apply(bench::Sizes);

void BM_RenumberFloor(benchmark::State& state)
{
    const int nChannels = bench::Rows(state);
    if (!bench::UseDb(nChannels)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    std::vector<uint16_t> ids = bench::ListedIds(g_db);
    bench::RenumberFloor floor(g_db);
    for (auto _ : state) {
        std::reverse(ids.begin(), ids.end());
        if (!floor.Run(ids))
            state.SkipWithError("set-based rewrite failed");
    }
}
BENCHMARK(BM_RenumberFloor)->Apply(bench::Sizes);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::RunWithDatabases(&argc, argv, [](const bench::TimesReporter& reporter) {
        reporter.PrintRatio("list fill", "BM_ListFill", "BM_JoinedQuery", 3.0);
        reporter.PrintRatio("header sort, Service", "BM_HeaderSortText", "BM_StdSortText", 2.0);
        reporter.PrintRatio("header sort, SID", "BM_HeaderSortNumber", "BM_StdSortNumber", 2.0);
        reporter.PrintRatio("header sort, Service natural", "BM_HeaderSortNatural",
                            "BM_StdSortNatural", 2.0);
        reporter.PrintRatio("Renumber (list)", "BM_RenumberList", "BM_RenumberFloor", 2.0);
    });
}
