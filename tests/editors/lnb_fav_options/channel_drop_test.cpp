// Channels dragged from the channel list onto the favourites: onto a group
// of the tree, onto the favourite list, onto places that add nothing, and
// drops whose writes fail.
#include "editors/common/list_drag.h"
#include "fav_fixture.h"
#include "framework/wait_cursor.h"
#include "mouse_drag.h"
#include "res/resource_ids.h"

#include <QTest>

namespace {

// Box text the tests expect when a drop's writes fail and the whole batch is undone.
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");
// Box text expected when a drop onto a tree group meets a channel that the group already holds.
// Drops onto the favourite list expect a variant that names the channel.
const QString kAlready = QStringLiteral("You already insert same channel!");
// Lists every table, index and trigger definition. Comparing this before and after a drop shows
// whether anything the drop created was left in the schema.
const std::string kSchema = "SELECT type, name, sql FROM sqlite_master ORDER BY name";

class ChannelDropTest : public FavTest {
protected:
    // Scans the channel list for the row whose item data is nChId and returns -1 when the channel
    // is not listed.
    int RowOf(int nChId) const
    {
        for (int r = 0; r < ChannelRows().GetItemCount(); ++r)
            if (ChannelRows().GetItemData(r) == nChId)
                return r;
        return -1;
    }
    // Drags the selected channels from the row of nChId.
    void DragChannels(int nChId, QWidget* pTo, const QPoint& ptTo)
    {
        // The press starts at the centre of the channel's row, so the channel must be listed. The
        // selection made beforehand decides which channels travel with the drag.
        mouse_drag::Drag(ChannelRows().viewport(), RowCentre(ChannelRows(), RowOf(nChId)), pTo,
                         ptTo);
    }
    void DragOntoGroup(int nChId, int nGroupId)
    {
        // Releases at the centre of the group's tree item, so the drop lands on that group.
        DragChannels(nChId, Tree().viewport(), ItemCentre(GroupItem(nGroupId)));
    }
    static std::vector<int> ChannelsOf(int nGroupId)
    {
        // Entries come back in favlist_seq order, so appended channels appear at the back of the
        // vector.
        return IdsOf("SELECT CH_ID FROM FAVListInfo WHERE FAVGRP_ID = " + std::to_string(nGroupId) +
                     " ORDER BY favlist_seq");
    }
    // Three channels in row order, only the middle one in group nGroupId.
    std::vector<int> ThreeWithMiddleIn(int nGroupId) const
    {
        // For each member of the group, walks up and down the list to the nearest rows whose
        // channels are not in the group. The first member with both neighbours gives the triple.
        // For rows A(out), B(in), C(in), D(out), B yields {A, B, D}.
        const std::vector<int> in = ChannelsOf(nGroupId);
        const auto isIn = [&](int nId) { return std::find(in.begin(), in.end(), nId) != in.end(); };
        for (int nMiddle : in) {
            const int nRow = RowOf(nMiddle);
            int nAbove = -1;
            int nBelow = -1;
            for (int r = nRow - 1; r >= 0 && nAbove < 0; --r)
                if (!isIn(ChannelRows().GetItemData(r)))
                    nAbove = ChannelRows().GetItemData(r);
            for (int r = nRow + 1; r < ChannelRows().GetItemCount() && nBelow < 0; ++r)
                if (!isIn(ChannelRows().GetItemData(r)))
                    nBelow = ChannelRows().GetItemData(r);
            // nRow is -1 for a member that is not listed. Both loops then run from -2 and 0
            // without limits on membership, so this check rejects that case.
            if (nRow >= 0 && nAbove >= 0 && nBelow >= 0)
                return {nAbove, nMiddle, nBelow};
        }
        ADD_FAILURE() << "no channel of group " << nGroupId << " lies between two others";
        // ADD_FAILURE does not stop the test, so a three-element vector is still returned for
        // callers that index it.
        return {1, 2, 3};
    }
};

TEST_F(ChannelDropTest, ThreeChannelsOntoAGroupHoldingTheSecond)
{
    MakeScreen(WithChannels(40));
    const int nGroup = GroupIds()[1];
    const std::vector<int> chosen = ThreeWithMiddleIn(nGroup);
    // The list shows another group: it is not reloaded.
    const int nShown = FavList().CurGroup();
    // The dropped-on group must differ from the shown one, so the list must not change.
    ASSERT_NE(nShown, nGroup);
    const std::vector<int> shown = FavIds();
    const std::vector<int> before = ChannelsOf(nGroup);
    const auto schema = Rows(kSchema);

    // The middle channel is already in the group. Only the outer two should be added, and the
    // duplicate should be reported once.
    SelectChannels({chosen[0], chosen[1], chosen[2]});
    DragOntoGroup(chosen[0], nGroup);
    EXPECT_FALSE(Channels().IsDragging());

    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kAlready});
    // The old entries stay in place, and chosen[0] and chosen[2] follow in selection order.
    std::vector<int> expected = before;
    expected.push_back(chosen[0]);
    expected.push_back(chosen[2]);
    EXPECT_EQ(ChannelsOf(nGroup), expected);
    // The duplicate is still stored exactly once.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = " +
                     std::to_string(nGroup) + " AND CH_ID = " + std::to_string(chosen[1])),
              1);
    // The entries take the channels' names.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo f JOIN ChannelInfo c ON c.ch_id = f.CH_ID "
                     "WHERE f.FAVGRP_ID = " +
                     std::to_string(nGroup) + " AND f.Name IS NOT c.name"),
              0);
    EXPECT_EQ(FavIds(), shown);
    // The lookup indexes of the batch are gone again.
    EXPECT_EQ(Rows(kSchema), schema);
    // No drop highlight is left on the tree after the release.
    EXPECT_EQ(list_drag::DropHighlight(&Tree()), nullptr);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

TEST_F(ChannelDropTest, DropOnTheGroupShownReloadsTheList)
{
    MakeScreen(WithChannels(40));
    const int nGroup = FavList().CurGroup();
    const std::vector<int> chosen = ThreeWithMiddleIn(nGroup);
    SelectChannels({chosen[0]});
    DragOntoGroup(chosen[0], nGroup);
    // Dropping onto the shown group reloads the list, so it matches the file's entries for that
    // group in order.
    EXPECT_EQ(FavIds(), EntryIdsInFile(nGroup));
    // chosen[0] is not in the group, so it becomes the last entry.
    EXPECT_EQ(ChannelsOf(nGroup).back(), chosen[0]);
}

TEST_F(ChannelDropTest, DropsOnTheTreeOutsideAGroupAddNothing)
{
    MakeScreen(WithChannels(40));
    const auto before = FavTables();
    SelectChannels({10, 11});
    // One release lands on the root item and one on empty space near the bottom of the tree.
    // Neither is a group.
    DragChannels(10, Tree().viewport(), ItemCentre(Root()));
    DragChannels(10, Tree().viewport(), QPoint(20, Tree().viewport()->height() - 5));
    EXPECT_EQ(FavTables(), before);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(ChannelDropTest, DropOnTheFavouriteListAppendsAtTheEnd)
{
    MakeScreen(WithChannels(40));
    const int nGroup = FavList().CurGroup();
    const std::vector<int> chosen = ThreeWithMiddleIn(nGroup);
    const std::vector<int> before = FavIds();
    // Column 1 holds the channel name that the duplicate message quotes.
    const QString strMiddleName = ChannelRows().GetItemText(RowOf(chosen[1]), 1);
    // A row selected before the drop. The drop is expected to leave no row selected.
    FavRows().SetRowSelected(0, true);

    SelectChannels({chosen[0], chosen[1], chosen[2]});
    // Released over the first row: the rows still go to the end.
    DragChannels(chosen[0], FavRows().viewport(), RowCentre(FavRows(), 0));

    EXPECT_EQ(m_ui.BoxTexts(),
              QStringList{QStringLiteral("You already insert \"%1\" channel!").arg(strMiddleName)});
    EXPECT_EQ(FavIds(), EntryIdsInFile(nGroup));
    // Two new entries, because the middle channel is a duplicate.
    ASSERT_EQ(FavIds().size(), before.size() + 2);
    // The old entries keep their order at the front.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), FavIds().begin()));
    EXPECT_EQ(FavNames(), TextsOf("SELECT Name FROM FAVListInfo WHERE FAVGRP_ID = " +
                                  std::to_string(nGroup) + " ORDER BY favlist_seq"));
    EXPECT_EQ(FavRows().GetSelectedCount(), 0);
    EXPECT_EQ(g_bModified, 1);
}

TEST_F(ChannelDropTest, DropOnTheFavouriteListWithoutAGroupAddsNothing)
{
    SampleDbOptions options = WithChannels(40);
    // With no groups, there is no current favourite group, so a drop has nowhere to go.
    options.groups = 0;
    MakeScreen(options);
    ASSERT_EQ(Channels().CurFavGroup(), -1);
    SelectChannels({5});
    DragChannels(5, FavRows().viewport(), QPoint(20, 20));
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), 0);
    EXPECT_EQ(FavRows().GetItemCount(), 0);
}

TEST_F(ChannelDropTest, DropRightAfterTheGroupWasDeletedAddsNothing)
{
    MakeScreen(WithChannels(40));
    const int nGroup = FavList().CurGroup();
    // IDYES answers the confirmation box that the delete command raises.
    m_ui.AnswerBox(IDYES);
    Groups().RouteCommand(ID_EDIT_DELETE);
    ASSERT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo WHERE FAVGRP_ID = " + std::to_string(nGroup)),
              0);
    const auto before = FavTables();
    SelectChannels({5, 6});
    // The drop on the list comes right after the shown group was deleted.
    DragChannels(5, FavRows().viewport(), QPoint(20, 20));
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(FavRows().GetItemCount(), 0);
}

// A drop whose third insert fails adds nothing, in the file or on screen.
class ChannelDropFailureTest : public ChannelDropTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(ChannelDropFailureTest, FailedDropIsRolledBackAndReported)
{
    const bool bOnList = GetParam();
    MakeScreen(WithChannels(40));
    // The list case uses the shown group. The tree case uses the third group, which is not shown.
    const int nGroup = bOnList ? FavList().CurGroup() : GroupIds()[2];
    const std::vector<int> in = ChannelsOf(nGroup);
    std::vector<int> chosen;
    // Takes the first three ids from 10 upward that are not in the group, so each would be a new
    // insert.
    for (int nId = 10; chosen.size() < 3; ++nId)
        if (std::find(in.begin(), in.end(), nId) == in.end())
            chosen.push_back(nId);
    // The trigger makes the insert of chosen[2] fail. Any insert of the batch that already ran
    // must be undone for the tables to match `before`.
    Sql(FailingTrigger("fail", "BEFORE INSERT ON FAVListInfo WHEN new.CH_ID = " +
                                       std::to_string(chosen[2])));
    const auto before = FavTables();
    const auto schema = Rows(kSchema);
    const std::vector<int> shown = FavIds();

    SelectChannels({chosen[0], chosen[1], chosen[2]});
    if (bOnList)
        DragChannels(chosen[0], FavRows().viewport(), QPoint(20, 20));
    else
        DragOntoGroup(chosen[0], nGroup);

    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(Rows(kSchema), schema);
    EXPECT_EQ(FavIds(), shown);
    // sqlite3_get_autocommit returns nonzero only when no transaction is open.
    EXPECT_TRUE(sqlite3_get_autocommit(g_db)) << "a transaction was left open";
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

// false drops on a tree group and true drops on the favourite list. The lambda gives each instance
// a readable name.
INSTANTIATE_TEST_SUITE_P(Targets, ChannelDropFailureTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OnTheList" : "OnAGroup");
                         });

}  // namespace
