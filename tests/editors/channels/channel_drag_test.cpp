// Channel rows dragged within the channel list: where the rows land (the
// 10-pixel rule when dragging down, up, onto themselves, below the last
// row), that only Renumber writes the new order, and the automatic
// scrolling while the pointer rests on an edge row.
#include "channel_list_fixture.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "mouse_drag.h"
#include "res/resource_ids.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <ostream>
#include <vector>

namespace {

class ChannelDragTest : public ChannelListTest {
protected:
    QWidget* Viewport() const { return List().viewport(); }

    QPoint InRow(int nRow, int nDy) const
    {
        return QPoint(30, List().GetRowRect(nRow).top() + nDy);
    }

    // Waits (generously: a loaded machine runs the 33 ms timers late) until
    // the first visible row is nTop.
    bool WaitForTop(int nTop) const
    {
        return QTest::qWaitFor([&] { return List().GetTopIndex() == nTop; }, 120000);
    }
};

enum class Where { NearTop, NearBottom, BelowLastRow };

struct MoveCase {
    const char* name;
    std::vector<int> selected;  // rows; the drag starts on the first
    int nDropRow;
    Where where;
    std::vector<int> order;  // former rows, in their new order
};

void PrintTo(const MoveCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class ChannelMoveTest : public ChannelDragTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ChannelMoveTest, SelectedRowsMoveInTheListAndRenumberWritesTheOrder)
{
    const MoveCase& c = GetParam();
    OpenSample(SampleTarget::Veyra400, WithChannels(12));
    MakeView(400);
    const int nRowHeight = List().GetRowRect(0).height();
    ASSERT_GT(nRowHeight, 12) << "rows too low to tell the 10-pixel rule";
    const std::vector<int> ids = Ids();
    QStringList numbers;
    for (int r = 0; r < List().GetItemCount(); ++r)
        numbers << List().GetItemText(r, 0);
    const auto table = Rows("SELECT * FROM ChannelInfo ORDER BY ch_id");

    for (int r = 0; r < List().GetItemCount(); ++r)
        List().SetRowSelected(r, std::find(c.selected.begin(), c.selected.end(), r) !=
                                         c.selected.end());
    QPoint ptDrop;
    switch (c.where) {
    case Where::NearTop:
        ptDrop = InRow(c.nDropRow, 1);  // more than 10 pixels above the next row
        break;
    case Where::NearBottom:
        ptDrop = InRow(c.nDropRow, nRowHeight - 3);  // less than 10 pixels above it
        break;
    case Where::BelowLastRow:
        ptDrop = InRow(List().GetItemCount() - 1, nRowHeight + 20);
        break;
    }
    mouse_drag::Drag(Viewport(), InRow(c.selected[0], nRowHeight / 2), Viewport(), ptDrop);
    EXPECT_FALSE(m_pView->IsDragging());

    std::vector<int> expected;
    QStringList expectedNumbers;
    for (int nOld : c.order) {
        expected.push_back(ids[static_cast<size_t>(nOld)]);
        expectedNumbers << numbers[nOld];
    }
    EXPECT_EQ(Ids(), expected);
    QStringList shown;
    for (int r = 0; r < List().GetItemCount(); ++r) {
        shown << List().GetItemText(r, 0);
        EXPECT_EQ(List().GetItemText(r, 1), Latin1(Cell(List().GetItemData(r), "name")));
    }
    EXPECT_EQ(shown, expectedNumbers);  // each row keeps its number
    // Moved rows, and selected rows already at the drop place, end unselected.
    EXPECT_EQ(List().GetSelectedCount(), 0);
    // Only the list changed.
    EXPECT_EQ(Rows("SELECT * FROM ChannelInfo ORDER BY ch_id"), table);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_TRUE(m_ui.Boxes().empty());

    m_pView->RouteCommand(ID_RENUMBER);
    std::vector<int> fileOrder;
    for (const auto& row :
         Rows("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"))
        fileOrder.push_back(std::stoi(row[0]));
    EXPECT_EQ(fileOrder, expected);
    for (int r = 0; r < List().GetItemCount(); ++r)
        EXPECT_EQ(List().GetItemText(r, 0), QString::number(r + 1));
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ChannelMoveTest,
        ::testing::Values(
                MoveCase{"DownMoreThan10PixelsAboveTheNextRow",
                         {2, 3},
                         6,
                         Where::NearTop,
                         {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 10, 11}},
                MoveCase{"DownLessThan10PixelsAboveTheNextRow",
                         {2, 3},
                         6,
                         Where::NearBottom,
                         {0, 1, 4, 5, 6, 2, 3, 7, 8, 9, 10, 11}},
                MoveCase{"Up", {5}, 1, Where::NearBottom, {0, 5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
                MoveCase{"OntoItself",
                         {4},
                         4,
                         Where::NearTop,
                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                MoveCase{"RowsAboveAndBelowTheDropRow",
                         {1, 8},
                         5,
                         Where::NearTop,
                         {0, 2, 3, 4, 1, 8, 5, 6, 7, 9, 10, 11}},
                MoveCase{"BelowTheLastRow",
                         {1},
                         -1,
                         Where::BelowLastRow,
                         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelDragTest, HoldingTheDraggedRowsOnAnEdgeScrollsTheList)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(60));
    MakeView(300);
    const int nCount = List().GetItemCount();
    const int nPage = List().GetCountPerPage();
    ASSERT_GT(nCount, nPage + 20);
    const auto table = Rows("SELECT * FROM ChannelInfo ORDER BY ch_id");

    List().EnsureRowVisible(nCount / 2);
    QCoreApplication::processEvents();
    const int nTop = List().GetTopIndex();
    ASSERT_GT(nTop, 0);
    const int nRowHeight = List().GetRowRect(nTop).height();
    const QPoint ptStart = InRow(nTop + 2, nRowHeight / 2);
    List().SetRowSelected(nTop + 2, true);
    mouse_drag::Press(Viewport(), ptStart);
    mouse_drag::Move(Viewport(), ptStart + QPoint(12, 0));
    ASSERT_TRUE(m_pView->IsDragging());

    // On the first visible row: one row up every period, down to row 0.
    mouse_drag::Move(Viewport(), InRow(nTop, nRowHeight / 2));
    EXPECT_TRUE(m_pView->IsTimerActive(CVelmoraView::kTimerScrollUp));
    EXPECT_TRUE(WaitForTop(0));

    // On the last fully visible row: down until the last row shows.
    const int nLast = List().GetTopIndex() + nPage - 1;
    mouse_drag::Move(Viewport(), InRow(nLast, nRowHeight / 2));
    EXPECT_FALSE(m_pView->IsTimerActive(CVelmoraView::kTimerScrollUp));
    EXPECT_TRUE(m_pView->IsTimerActive(CVelmoraView::kTimerScrollDown));
    EXPECT_TRUE(WaitForTop(nCount - nPage));

    // Off the edge it stops.
    mouse_drag::Move(Viewport(), InRow(List().GetTopIndex() + 3, nRowHeight / 2));
    EXPECT_FALSE(m_pView->IsTimerActive(CVelmoraView::kTimerScrollDown));
    mouse_drag::Release(Viewport(), InRow(List().GetTopIndex() + 3, nRowHeight / 2));
    EXPECT_FALSE(m_pView->IsDragging());
    EXPECT_EQ(Rows("SELECT * FROM ChannelInfo ORDER BY ch_id"), table);
}

TEST_F(ChannelDragTest, PressOnASelectedRowKeepsTheSelectionUntilReleased)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(12));
    MakeView(400);
    const int nRowHeight = List().GetRowRect(0).height();
    for (int r : {1, 3, 5})
        List().SetRowSelected(r, true);
    mouse_drag::Press(Viewport(), InRow(3, nRowHeight / 2));
    EXPECT_EQ(List().GetSelectedCount(), 3);
    mouse_drag::Release(Viewport(), InRow(3, nRowHeight / 2));
    EXPECT_EQ(List().GetSelectedCount(), 1);
    EXPECT_TRUE(List().IsRowSelected(3));
}

}  // namespace
