// The list sorter: numeric and text order in both directions, and every
// row getting its own item data back.
#include "editors/common/list_sorter.h"
#include "editors/common/record_list_ctrl.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A two-column list: the texts to sort in column 1, an id in the item data
// and, as text, in column 0, so each row's id can be checked after a sort.
void Fill(CRecordListCtrl& list, const QStringList& texts)
{
    // Fill can run on an empty list only; a second call would insert columns 0 and 1 again. The
    // ids start at 1000, so row 2 gets 1002 as both its column-0 text and its item data.
    list.InsertColumn(0, "Id", Qt::AlignLeft, 40);
    list.InsertColumn(1, "Value", Qt::AlignLeft, 80);
    for (int r = 0; r < texts.size(); ++r) {
        list.InsertItem(r, QString::number(1000 + r));
        list.SetItemText(r, 1, texts[r]);
        list.SetItemData(r, 1000 + r);
    }
}

// Column reads a column's texts from top to bottom, so a whole order can be checked with a single
// EXPECT_EQ.
QStringList Column(const CRecordListCtrl& list, int nCol)
{
    QStringList texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts << list.GetItemText(r, nCol);
    return texts;
}

void Sort(CRecordListCtrl& list, bool bNumeric, bool bAscending)
{
    // Each call builds a new sorter on column 1, the value column. bNumeric chooses between
    // numeric and text comparison.
    CListSorter sorter(list, 1, bNumeric);
    sorter.Sort(bAscending);
}

void ExpectIdsFollowTheirRows(const CRecordListCtrl& list)
{
    // Fill sets the item data and the column-0 text to the same id. A mismatch here means the sort
    // moved a row's texts without its data, or its data without its texts.
    for (int r = 0; r < list.GetItemCount(); ++r)
        EXPECT_EQ(list.GetItemData(r), list.GetItemText(r, 0).toInt()) << "row " << r;
}

struct SortCase {
    const char* name;
    QStringList texts;
    bool numeric;
    bool ascending;
    QStringList expected;
};

// gtest prints a parameter through this overload, so a failing case is reported by its name.
void PrintTo(const SortCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class ListSorterCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(ListSorterCases, SortsAndRestoresItemData)
{
    const SortCase& c = GetParam();
    CRecordListCtrl list;
    Fill(list, c.texts);
    Sort(list, c.numeric, c.ascending);
    EXPECT_EQ(Column(list, 1), c.expected);
    ExpectIdsFollowTheirRows(list);
}

// The text cases compare character by character: "100" comes before "9" because '1' < '9'. In the
// numeric case with mixed texts, "-4" comes first, "x" counts as 0, "3" follows, and "12a" counts
// as 12 from its leading digits. Texts that differ only in case keep their input order in both
// directions: "radio" was entered before "Radio" in one case, and "TV" before "tv" in the other. A
// prefix sorts before its longer forms. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
        Cases, ListSorterCases,
        ::testing::Values(
                SortCase{"NumericAscending", {"10", "9", "100"}, true, true, {"9", "10", "100"}},
                SortCase{"NumericDescending", {"10", "9", "100"}, true, false, {"100", "10", "9"}},
                SortCase{"TextAscending", {"10", "9", "100"}, false, true, {"10", "100", "9"}},
                SortCase{"TextDescending", {"10", "9", "100"}, false, false, {"9", "100", "10"}},
                SortCase{"LeadingDigitsAndNoDigits",
                         {"12a", "x", "3", "-4"},
                         true,
                         true,
                         {"-4", "x", "3", "12a"}},
                SortCase{"CaseInsensitiveAscending",
                         {"TV", "radio", "tv", "Radio"},
                         false,
                         true,
                         {"radio", "Radio", "TV", "tv"}},
                SortCase{"CaseInsensitiveDescending",
                         {"Radio", "TV", "radio", "tv"},
                         false,
                         false,
                         {"TV", "tv", "Radio", "radio"}},
                SortCase{"PrefixFirst", {"abc", "AB", "a"}, false, true, {"a", "AB", "abc"}},
                SortCase{"Latin1BytesAfterAscii",
                         {QString::fromLatin1("\xE9t\xE9"), "Zed", "alpha"},
                         false,
                         true,
                         {"alpha", "Zed", QString::fromLatin1("\xE9t\xE9")}}),
        [](const auto& info) { return std::string(info.param.name); });

// Every key is the empty string, first compared as numbers and then as text descending. The check
// is that four rows remain and each still carries its own id.
TEST(ListSorter, AllEqualKeysKeepEveryRowAndId)
{
    CRecordListCtrl list;
    Fill(list, {"", "", "", ""});
    Sort(list, true, true);
    EXPECT_EQ(list.GetItemCount(), 4);
    ExpectIdsFollowTheirRows(list);
    Sort(list, false, false);
    ExpectIdsFollowTheirRows(list);
}

TEST(ListSorter, SelectionTravelsWithItsRows)
{
    CRecordListCtrl list;
    Fill(list, {"30", "10", "20"});
    list.SetRowSelected(0, true);  // "30"
    // "30" starts at row 0 and ends at row 2. Rows 0 and 1 must lose the selection, and row 2 must
    // gain it.
    Sort(list, true, true);
    EXPECT_EQ(Column(list, 1), (QStringList{"10", "20", "30"}));
    EXPECT_FALSE(list.IsRowSelected(0));
    EXPECT_FALSE(list.IsRowSelected(1));
    EXPECT_TRUE(list.IsRowSelected(2));
    // Id 1000 belongs to the row that was 0 before the sort, so the selected row is that same row
    // and not a copy of its flag.
    EXPECT_EQ(list.GetItemData(2), 1000);
}

// After a sort every later change reaches the row shown at its position:
// an insert, a single delete, a run and scattered rows deleted, an edit.
TEST(ListSorter, ChangesAfterASortReachTheRowsShown)
{
    CRecordListCtrl list;
    Fill(list, {"50", "10", "40", "20", "30"});
    Sort(list, true, true);
    ASSERT_EQ(Column(list, 1), (QStringList{"10", "20", "30", "40", "50"}));

    // Inserting at position 1 of the sorted list must put the row between "10" and "20" as shown.
    // InsertItem returns the index it used.
    ASSERT_EQ(list.InsertItem(1, "2000"), 1);
    list.SetItemText(1, 1, "15");
    list.SetItemData(1, 2000);
    EXPECT_EQ(Column(list, 1), (QStringList{"10", "15", "20", "30", "40", "50"}));
    ExpectIdsFollowTheirRows(list);

    // Deleting row 0 ("10") leaves 15, 20, 30, 40, 50.
    ASSERT_TRUE(list.DeleteItem(0));
    // Both indexes refer to the list before either row goes, so "20" and "40" are removed and 15,
    // 30, 50 remain.
    list.DeleteItems({1, 3});
    EXPECT_EQ(Column(list, 1), (QStringList{"15", "30", "50"}));
    ExpectIdsFollowTheirRows(list);

    // Row 2 holds "50", whose id is 1000 from the first Fill. Editing it to "5" and sorting again
    // moves it to the top.
    list.SetItemText(2, 1, "5");
    Sort(list, true, true);
    EXPECT_EQ(Column(list, 1), (QStringList{"5", "15", "30"}));
    // The ids trace where each row came from: "5" was the first row filled (1000), "15" is the
    // inserted row (2000), and "30" was the fifth row filled (1004).
    EXPECT_EQ(Column(list, 0), (QStringList{"1000", "2000", "1004"}));
    list.DeleteItems({0, 1});
    EXPECT_EQ(Column(list, 0), (QStringList{"1004"}));
    ExpectIdsFollowTheirRows(list);
}

// A shown list keeps its row layout across a sort (every row stands for a
// position): rows added just before the sort, before the view laid them
// out, are shown too, and the current row goes with its row.
TEST(ListSorter, AShownListShowsEveryRowAfterASortThatFollowsNewRows)
{
    CRecordListCtrl list;
    Fill(list, {"50", "40"});
    list.resize(300, 400);
    list.show();
    list.setCurrentIndex(list.model()->index(1, 0));  // "40"
    // This lets the shown view lay out the first two rows. The three rows added next have not been
    // laid out when the sort runs.
    QCoreApplication::processEvents();
    for (const char* pszText : {"30", "20", "10"}) {
        const int nRow = list.GetItemCount();
        // The appended rows follow Fill's id scheme, so rows 2 to 4 get ids 1002 to 1004.
        ASSERT_EQ(list.InsertItem(nRow, QString::number(1000 + nRow)), nRow);
        list.SetItemText(nRow, 1, pszText);
        list.SetItemData(nRow, 1000 + nRow);
    }
    // The sort runs straight after the inserts, with no event processing in between.
    Sort(list, true, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(list, 1), (QStringList{"10", "20", "30", "40", "50"}));
    ExpectIdsFollowTheirRows(list);
    // The current row was "40" at row 1. After an ascending sort "40" is at row 3.
    EXPECT_EQ(list.currentIndex().row(), 3);
    for (int r = 0; r < list.GetItemCount(); ++r) {
        const QRect rect = list.GetRowRect(r);
        ASSERT_FALSE(rect.isEmpty()) << "row " << r;
        // A hit test at the centre of each row's rectangle must return that same row. The model
        // text found at that point must also match the row's text, so each drawn position shows
        // its own row.
        EXPECT_EQ(list.RowAt(rect.center()), r);
        EXPECT_EQ(list.model()->data(list.indexAt(rect.center()).siblingAtColumn(1)).toString(),
                  list.GetItemText(r, 1));
    }
    // Sorted again the other way, the layout still holds every row.
    Sort(list, true, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(list, 1), (QStringList{"50", "40", "30", "20", "10"}));
    // Sorted descending, "40" sits at row 1 again.
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_FALSE(list.GetRowRect(4).isEmpty());
}

// With rows hidden by a filter, a sort still leaves every shown row where
// the view draws it, and the hidden rows stay hidden.
TEST(ListSorter, HiddenRowsStayHiddenAndShownRowsLaidOutAfterASort)
{
    CRecordListCtrl list;
    Fill(list, {"50", "40", "30", "20", "10"});
    list.resize(300, 400);
    list.show();
    // One flag per row, in row order, and a 1 hides the row.
    list.SetItemsHidden({1, 0, 1, 0, 0});  // "50" and "30"
    QCoreApplication::processEvents();
    Sort(list, true, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(list, 1), (QStringList{"10", "20", "30", "40", "50"}));
    for (int r = 0; r < list.GetItemCount(); ++r) {
        // Rows have moved by this point, so hidden rows are identified by their texts rather than
        // by their old indexes.
        const bool bHidden = list.GetItemText(r, 1) == "30" || list.GetItemText(r, 1) == "50";
        EXPECT_EQ(list.IsItemHidden(r), bHidden) << "row " << r;
        const QRect rect = list.GetRowRect(r);
        // Hidden rows are not checked for geometry; only their hidden flag is checked.
        if (bHidden)
            continue;
        ASSERT_FALSE(rect.isEmpty()) << "row " << r;
        EXPECT_EQ(list.RowAt(rect.center()), r);
    }
}

}  // namespace

// Natural order: the language's order with digit runs as numbers.
struct NaturalCase {
    const char* name;
    const char* locale;
    QStringList texts;
    bool ascending;
    QStringList expected;
};

void PrintTo(const NaturalCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class NaturalOrderCases : public ::testing::TestWithParam<NaturalCase> {};

TEST_P(NaturalOrderCases, SortsAsAReaderExpects)
{
    const NaturalCase& c = GetParam();
    CRecordListCtrl list;
    Fill(list, c.texts);
    // The sorter starts in text mode, and SetNaturalOrder then applies the locale's ordering to
    // it.
    CListSorter sorter(list, 1, false);
    sorter.SetNaturalOrder(QLocale(QString::fromLatin1(c.locale)));
    sorter.Sort(c.ascending);
    EXPECT_EQ(Column(list, 1), c.expected);
    ExpectIdsFollowTheirRows(list);
}

// Digit runs compare as numbers: "Kanal 9" comes before "Kanal 10", and the descending case
// reverses that. An accented capital sorts with its base letter, so "ÇANAL" falls between "Bravo"
// and "Cinema" by its second letter. Case is ignored, and "Radio" keeps its place before "radio"
// as it was entered. "TV 1" comes before "tv 2" by number. Even the C locale still compares
// numbers, and there the shorter "Éte" comes before "Ete 2". In the Swedish locale "Östra" sorts
// after "Zeta".
INSTANTIATE_TEST_SUITE_P(
        Cases, NaturalOrderCases,
        ::testing::Values(NaturalCase{"NumbersInsideNames",
                                      "en_GB",
                                      {"Kanal 10", "Kanal 9", "Kanal 100", "Kanal 1"},
                                      true,
                                      {"Kanal 1", "Kanal 9", "Kanal 10", "Kanal 100"}},
                          NaturalCase{"NumbersInsideNamesDescending",
                                      "en_GB",
                                      {"Kanal 10", "Kanal 9", "Kanal 100"},
                                      false,
                                      {"Kanal 100", "Kanal 10", "Kanal 9"}},
                          NaturalCase{"AccentedLetterWithItsBase",
                                      "en_GB",
                                      {"Dove", QString::fromUtf8("ÇANAL"), "Bravo", "Cinema"},
                                      true,
                                      {"Bravo", QString::fromUtf8("ÇANAL"), "Cinema", "Dove"}},
                          NaturalCase{"CaseIgnored",
                                      "en_GB",
                                      {"tv 2", "Radio", "TV 1", "radio"},
                                      true,
                                      {"Radio", "radio", "TV 1", "tv 2"}},
                          NaturalCase{"CLocaleStillNatural",
                                      "C",
                                      {"Kanal 10", QString::fromUtf8("Éte"), "Kanal 9", "Ete 2"},
                                      true,
                                      {QString::fromUtf8("Éte"), "Ete 2", "Kanal 9", "Kanal 10"}},
                          NaturalCase{"SwedishAfterZ",
                                      "sv_SE",
                                      {QString::fromUtf8("Östra"), "Zeta", "Oslo"},
                                      true,
                                      {"Oslo", "Zeta", QString::fromUtf8("Östra")}}),
        [](const auto& info) { return std::string(info.param.name); });
