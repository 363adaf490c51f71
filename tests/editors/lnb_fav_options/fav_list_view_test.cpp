// The favourite list: what hints show, removing entries with the Delete
// command and the Delete key, exchanging two entries by drag (with the
// automatic scrolling), the context menu, and failed writes.
#include "fav_fixture.h"
#include "framework/message_boxes.h"
#include "framework/wait_cursor.h"
#include "mouse_drag.h"
#include "res/resource_ids.h"

#include <QCoreApplication>
#include <QTest>

#include <ostream>

namespace {

// The last box shown after a failed removal.
const QString kInvalid = QStringLiteral("Unvalid data is selected");
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");

// A SQLite commit hook: returning 0 lets each commit go through, while the counter records how
// many there were.
int CountCommit(void* pCount)
{
    ++*static_cast<int*>(pCount);
    return 0;
}

class FavListTest : public FavTest {
protected:
    int Group() const { return FavList().CurGroup(); }
    std::vector<int> FileIds() const { return EntryIdsInFile(Group()); }
    QStringList FileNames() const
    {
        return TextsOf("SELECT Name FROM FAVListInfo WHERE FAVGRP_ID = " + std::to_string(Group()) +
                       " ORDER BY favlist_seq");
    }
    // Selects by row index, not by entry id, so rows {0, 2, 4} are the first, third and fifth
    // shown.
    void SelectRows(std::initializer_list<int> rows)
    {
        for (int r = 0; r < FavRows().GetItemCount(); ++r)
            FavRows().SetRowSelected(r, std::find(rows.begin(), rows.end(), r) != rows.end());
    }
    // Puts every channel of the file into the shown group and reloads it.
    void FillGroup()
    {
        Sql("DELETE FROM FAVListInfo WHERE FAVGRP_ID = " + std::to_string(Group()));
        // One entry per channel with ch_id below 20000, in the table's column order; two columns
        // take 1000 + ch_id, so channel 5 gives 1005.
        Sql("INSERT INTO FAVListInfo SELECT " + std::to_string(Group()) +
            ", 1000 + ch_id, name, 1000 + ch_id, ch_id, 0, 1 FROM ChannelInfo WHERE ch_id < 20000");
        // Hint 0 reloads the group already shown, from the file.
        FavList().OnUpdate(nullptr, 0);
    }
    // Waits (generously) until the list's first visible row is nTop.
    bool WaitForTop(int nTop)
    {
        // qWaitFor processes events while polling and returns false if the top row is not reached
        // within 120000 ms.
        return QTest::qWaitFor([&] { return FavRows().GetTopIndex() == nTop; }, 120000);
    }
};

// ------------------------------------------------------------------ hints

TEST_F(FavListTest, HintsChooseTheGroupShown)
{
    MakeScreen();
    EXPECT_EQ(FavList().objectName(), "IDD_FAVLIST_FORM");
    EXPECT_EQ(FavRows().objectName(), "IDC_FAVLIST");
    const int nGroup = GroupIds()[1];
    // A group id as hint makes the list show that group's entries in sequence order.
    FavList().OnUpdate(nullptr, nGroup);
    EXPECT_EQ(FavIds(), EntryIdsInFile(nGroup));
    EXPECT_EQ(FavNames(), FileNames());
    // 0 shows the same group again, from the file.
    Sql("DELETE FROM FAVListInfo WHERE FAVList_ID = " + std::to_string(FavIds()[0]));
    // The entry was deleted in the file behind the list's back; hint 0 rereads it so the list
    // matches again.
    FavList().OnUpdate(nullptr, 0);
    EXPECT_EQ(FavIds(), EntryIdsInFile(nGroup));
    // Hint -1 clears the list.
    FavList().OnUpdate(nullptr, -1);
    EXPECT_EQ(FavRows().GetItemCount(), 0);

    // Without a database hints are ignored.
    CloseDb();
    // With the database closed, the hint selects no group and the current group reads -1.
    FavList().OnUpdate(nullptr, nGroup);
    EXPECT_EQ(FavList().CurGroup(), -1);
}

TEST_F(FavListTest, BeforeAnyGroupTheListIsEmpty)
{
    SampleDbOptions options;
    options.groups = 0;
    MakeScreen(options);
    EXPECT_EQ(FavRows().GetItemCount(), 0);
    FavList().OnUpdate(nullptr, 0);
    EXPECT_EQ(FavRows().GetItemCount(), 0);
}

// ------------------------------------------------------------------ removal

struct RemoveCase {
    const char* name;
    bool bKey;  // the Delete key, else the Delete command
    const char* pszQuestion;
    int nCommits;  // one transaction, or one per entry
};

void PrintTo(const RemoveCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FavListRemoveTest : public FavListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(FavListRemoveTest, RemovesTheSelectedEntriesAfterItsQuestion)
{
    const RemoveCase& c = GetParam();
    MakeScreen();
    // At least five rows are needed because rows 0, 2 and 4 are selected.
    ASSERT_GE(FavRows().GetItemCount(), 5);
    const std::vector<int> ids = FavIds();
    const auto remove = [&] {
        if (c.bKey) {
            FavRows().setFocus();
            QTest::keyClick(&FavRows(), Qt::Key_Delete);
        } else {
            FavList().RouteCommand(ID_EDIT_DELETE);
        }
    };
    SelectRows({0, 2, 4});
    m_ui.AnswerBox(IDNO);
    // Declining leaves the file's entries as they were.
    remove();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, QString::fromLatin1(c.pszQuestion));
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::YesNo);
    EXPECT_EQ(m_ui.Boxes()[0].icon, framework::MbIcon::Question);
    EXPECT_EQ(FileIds(), ids);

    int nCommits = 0;
    // Commits are counted only during the confirmed removal; the hook is removed right after, so
    // later statements do not touch the local counter.
    sqlite3_commit_hook(g_db, CountCommit, &nCommits);
    m_ui.AnswerBox(IDYES);
    remove();
    sqlite3_commit_hook(g_db, nullptr, nullptr);

    std::vector<int> expected = ids;
    // Erasing from the highest index down keeps the lower indexes valid: ids {a, b, c, d, e, f}
    // become {b, d, f}.
    expected.erase(expected.begin() + 4);
    expected.erase(expected.begin() + 2);
    expected.erase(expected.begin());
    EXPECT_EQ(FavIds(), expected);
    EXPECT_EQ(FileIds(), expected);
    EXPECT_EQ(nCommits, c.nCommits);
    EXPECT_EQ(g_bModified, 1);
    // The wait cursor shown during removal is gone again.
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

// The command removes three entries in one commit; the key commits once per entry.
INSTANTIATE_TEST_SUITE_P(
        Cases, FavListRemoveTest,
        ::testing::Values(
                RemoveCase{"Command", false, "Do you want to remove from favorite list?", 1},
                RemoveCase{"Key", true, "Do you want to remove this favorite list from DB?", 3}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavListTest, CommandThatFailsPartWayRemovesNothing)
{
    MakeScreen();
    const std::vector<int> ids = FavIds();
    // The trigger fails only the delete of the entry in row 2, the second of the three selected.
    Sql(FailingTrigger("fail", "BEFORE DELETE ON FAVListInfo WHEN old.FAVList_ID = " +
                                       std::to_string(ids[2])));
    SelectRows({0, 2, 3});
    m_ui.AnswerBox(IDYES);
    FavList().RouteCommand(ID_EDIT_DELETE);
    EXPECT_EQ(m_ui.BoxTexts().last(), kInvalid);
    // The command's single transaction is rolled back whole, so all three entries remain.
    EXPECT_EQ(FileIds(), ids);
    EXPECT_EQ(FavIds(), ids);
    EXPECT_TRUE(sqlite3_get_autocommit(g_db)) << "a transaction was left open";
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

TEST_F(FavListTest, KeyThatFailsPartWayKeepsWhatWasRemoved)
{
    MakeScreen();
    const std::vector<int> ids = FavIds();
    Sql(FailingTrigger("fail", "BEFORE DELETE ON FAVListInfo WHEN old.FAVList_ID = " +
                                       std::to_string(ids[2])));
    SelectRows({0, 2, 3});
    m_ui.AnswerBox(IDYES);
    FavRows().setFocus();
    QTest::keyClick(&FavRows(), Qt::Key_Delete);
    EXPECT_EQ(m_ui.BoxTexts().last(), kInvalid);
    // The key commits each entry on its own: row 0 was removed before the failure, and row 3 was
    // not removed after it, so only ids[0] is gone.
    std::vector<int> expected(ids.begin() + 1, ids.end());
    EXPECT_EQ(FileIds(), expected);
    EXPECT_EQ(FavIds(), expected);
    // The file changed: closing must offer to save it.
    EXPECT_EQ(g_bModified, 1);
}

// ---------------------------------------------------------------- row swap

struct SwapCase {
    const char* name;
    int nFrom;
    int nTo;  // -1: below the last row
    // The g_bModified value expected after the drop.
    int16_t nModified;
};

void PrintTo(const SwapCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FavListSwapTest : public FavListTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(FavListSwapTest, DraggedRowChangesPlacesWithTheDropRow)
{
    const SwapCase& c = GetParam();
    MakeScreen();
    const int nCount = FavRows().GetItemCount();
    ASSERT_GE(nCount, 4);
    const std::vector<int> ids = FavIds();
    const QStringList names = FavNames();
    const auto seqs = Rows("SELECT FAVList_ID, favlist_seq FROM FAVListInfo ORDER BY FAVList_ID");
    // For nTo = -1 the drop point is 15 pixels below the last row, which counts as a drop on the
    // last row.
    const QPoint ptTo = c.nTo >= 0 ? RowCentre(FavRows(), c.nTo)
                                   : QPoint(20, FavRows().GetRowRect(nCount - 1).bottom() + 15);
    const int nTo = c.nTo >= 0 ? c.nTo : nCount - 1;

    mouse_drag::Drag(FavRows().viewport(), RowCentre(FavRows(), c.nFrom), FavRows().viewport(),
                     ptTo);
    EXPECT_FALSE(FavList().IsDragging());

    std::vector<int> expectedIds = ids;
    // Only the two rows trade places; all others keep theirs.
    std::swap(expectedIds[static_cast<size_t>(c.nFrom)], expectedIds[static_cast<size_t>(nTo)]);
    QStringList expectedNames = names;
    expectedNames.swapItemsAt(c.nFrom, nTo);
    EXPECT_EQ(FavIds(), expectedIds);
    EXPECT_EQ(FavNames(), expectedNames);
    EXPECT_EQ(FileIds(), expectedIds);
    EXPECT_EQ(FileNames(), expectedNames);
    // A drop on the same row must leave every sequence value unchanged, even though g_bModified is
    // still set.
    if (c.nFrom == nTo) {
        EXPECT_EQ(Rows("SELECT FAVList_ID, favlist_seq FROM FAVListInfo ORDER BY FAVList_ID"),
                  seqs);
    }
    EXPECT_EQ(g_bModified, c.nModified);
}

INSTANTIATE_TEST_SUITE_P(Cases, FavListSwapTest,
                         ::testing::Values(SwapCase{"Down", 0, 2, 1}, SwapCase{"Up", 3, 1, 1},
                                           SwapCase{"BelowTheLastRow", 1, -1, 1},
                                           SwapCase{"OntoItself", 2, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavListTest, ReleaseOutsideTheListChangesNothing)
{
    MakeScreen();
    const auto before = FavTables();
    // The release lands in the group tree, so the drag changes nothing and leaves the file
    // unmodified.
    mouse_drag::Drag(FavRows().viewport(), RowCentre(FavRows(), 0), Tree().viewport(),
                     QPoint(20, Tree().viewport()->height() - 5));
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(FavListTest, FailedSwapIsReportedAndTheListShowsTheFile)
{
    MakeScreen();
    const std::vector<int> ids = FavIds();
    // The update of the third entry fails, so swapping rows 0 and 2 must roll back both rows.
    Sql(FailingTrigger("fail", "BEFORE UPDATE ON FAVListInfo WHEN old.FAVList_ID = " +
                                       std::to_string(ids[2])));
    const auto before = FavTables();
    mouse_drag::Drag(FavRows().viewport(), RowCentre(FavRows(), 0), FavRows().viewport(),
                     RowCentre(FavRows(), 2));
    EXPECT_EQ(m_ui.BoxTexts().last(), kCanceled);
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(FavIds(), ids);
    EXPECT_TRUE(sqlite3_get_autocommit(g_db));
}

TEST_F(FavListTest, HoldingADraggedRowOnAnEdgeScrollsTheList)
{
    MakeScreen();
    // The list needs more rows than fit on a page to scroll at all.
    FillGroup();
    const int nCount = FavRows().GetItemCount();
    const int nPage = FavRows().GetCountPerPage();
    ASSERT_GT(nCount, nPage + 10);

    // Start in the middle; hold on the first visible row: up to row 0.
    FavRows().EnsureRowVisible(nCount / 2 + nPage);
    QCoreApplication::processEvents();
    const int nTop = FavRows().GetTopIndex();
    ASSERT_GT(nTop, 0);
    QWidget* pViewport = FavRows().viewport();
    const QPoint ptStart = RowCentre(FavRows(), nTop + 2);
    mouse_drag::Press(pViewport, ptStart);
    mouse_drag::Move(pViewport, ptStart + QPoint(12, 0));
    ASSERT_TRUE(FavList().IsDragging());
    // Holding the drag on the first visible row starts the scroll-up timer, which runs until row 0
    // is at the top.
    mouse_drag::Move(pViewport, RowCentre(FavRows(), nTop));
    EXPECT_TRUE(FavList().IsTimerActive(CFavListView::kTimerScrollUp));
    EXPECT_TRUE(WaitForTop(0));

    // Then the last fully visible row: down until the last row shows.
    const int nLastVisible = FavRows().GetTopIndex() + nPage - 1;
    // On the last fully visible row the up timer stops and the down timer starts.
    mouse_drag::Move(pViewport, RowCentre(FavRows(), nLastVisible));
    EXPECT_FALSE(FavList().IsTimerActive(CFavListView::kTimerScrollUp));
    EXPECT_TRUE(FavList().IsTimerActive(CFavListView::kTimerScrollDown));
    // Scrolling ends with the last row showing: with 120 rows and 20 per page the top row becomes
    // 100.
    EXPECT_TRUE(WaitForTop(nCount - nPage));

    // A move off the edge stops it; the release outside changes nothing.
    const auto before = FavTables();
    // Leaving the list stops the timer; the release in the tree then changes nothing.
    mouse_drag::Move(Tree().viewport(), QPoint(10, 10));
    EXPECT_FALSE(FavList().IsTimerActive(CFavListView::kTimerScrollDown));
    mouse_drag::Release(Tree().viewport(), QPoint(10, 10));
    EXPECT_EQ(FavTables(), before);
}

// ------------------------------------------------------------ context menu

TEST_F(FavListTest, ContextMenuOffersOnlyDelete)
{
    MakeScreen();
    const auto menuState = [&] {
        const QPoint pt = RowCentre(FavRows(), 0);
        // The signal is emitted directly with row 0's centre, as a right click there would.
        emit FavRows().customContextMenuRequested(pt);
        std::vector<bool> enabled;
        // Only the menu recorded last is read.
        for (const auto& item : m_ui.Menus().back())
            enabled.push_back(item.enabled);
        return enabled;
    };
    // Five items, of which only the third and fourth are enabled while a database is open.
    EXPECT_EQ(menuState(), (std::vector<bool>{false, false, true, true, false}));
    CloseDb();
    // With the database closed the third item is disabled as well.
    EXPECT_EQ(menuState(), (std::vector<bool>{false, false, false, true, false}));
}

}  // namespace
