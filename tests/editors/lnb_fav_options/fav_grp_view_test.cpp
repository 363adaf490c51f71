// The favourite group tree: loading against the file, the hints it sends,
// Add with its label edit, Rename, Delete, the group swap by drag, the root
// toggle, the context menu, and what the screen shows after a failed write.
#include "editors/common/list_drag.h"
#include "fav_fixture.h"
#include "framework/message_boxes.h"
#include "mouse_drag.h"
#include "res/resource_ids.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <ostream>

namespace {

// The last box shown after a failed write to the group tables.
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");
const QString kDeleteQuestion =
        QStringLiteral("Do you want to remove this favorite group from DB?");

class FavGrpTest : public FavTest {
protected:
    QLineEdit* LabelEditor() const
    {
        // The label editor is found by its object name among the tree's children; nullptr means no
        // label edit is open.
        return Tree().findChild<QLineEdit*>(QStringLiteral("IDC_FAVGRP_LABEL_EDIT"));
    }

    void RightClick(const QPoint& pt)
    {
        // Press and release are sent separately at the same point, which is what opens the tree's
        // context menu.
        QTest::mousePress(Tree().viewport(), Qt::RightButton, {}, pt);
        QTest::mouseRelease(Tree().viewport(), Qt::RightButton, {}, pt);
    }

    // Below the last item of the tree.
    QPoint EmptySpace() const { return QPoint(20, Tree().viewport()->height() - 5); }
};

// ------------------------------------------------------------------ loading

TEST_F(FavGrpTest, TreeAndListShowTheFile)
{
    MakeScreen();
    // Sequence order differs from id order.
    Sql("UPDATE FAVGRPInfo SET FAVGRP_Seq = 10 - FAVGRP_ID WHERE FAVGRP_ID <> 2");
    // Only hints sent by the reload below are counted.
    m_pOther->m_updates.clear();
    // After the update, ids 4, 3 and 1 get sequences 6, 7 and 9, and group 2 keeps its own, so the
    // reload must order the groups 2, 4, 3, 1 rather than by id.
    Groups().OnInitialUpdate();
    EXPECT_EQ(Groups().objectName(), "IDD_FAVGRP_FORM");
    EXPECT_EQ(Tree().objectName(), "IDC_FAVGRP_TREE");
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Favorites");
    EXPECT_EQ(Root()->data(0, Qt::UserRole).toInt(), 0);
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Groups().ItemImage(Root()), CFavGrpView::kImageRootExpanded);

    // Groups in sequence order, with their names and ids.
    const std::vector<int> fileIds = GroupIdsInFile();
    ASSERT_EQ(fileIds.size(), 4u);
    EXPECT_EQ(fileIds, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(GroupIds(), fileIds);
    EXPECT_EQ(GroupNames(), TextsOf("SELECT name FROM FAVGRPInfo ORDER BY FAVGRP_Seq"));
    for (int i = 0; i < Root()->childCount(); ++i)
        EXPECT_EQ(Groups().ItemImage(Root()->child(i)), CFavGrpView::kImageGroup);

    // The first group is selected and announced: the list shows it and the
    // channel list files drops under it.
    const int nFirst = fileIds[0];
    // value(0) yields nullptr when nothing is selected, so an empty selection fails the comparison
    // instead of crashing.
    EXPECT_EQ(Tree().selectedItems().value(0), GroupItem(nFirst));
    // Exactly one hint, the first group's id, because the hints were cleared before the reload.
    EXPECT_EQ(Hints(), std::vector<int>{nFirst});
    EXPECT_EQ(FavList().CurGroup(), nFirst);
    EXPECT_EQ(Channels().CurFavGroup(), nFirst);
    EXPECT_EQ(FavRows().GetColumnCount(), 1);
    EXPECT_EQ(FavRows().model()->headerData(0, Qt::Horizontal).toString(), "Service");
    EXPECT_EQ(FavIds(), EntryIdsInFile(nFirst));
    EXPECT_EQ(FavNames(), TextsOf("SELECT Name FROM FAVListInfo WHERE FAVGRP_ID = " +
                                  std::to_string(nFirst) + " ORDER BY favlist_seq"));

    // A click on another group shows it; the root shows the same group again.
    const int nLast = fileIds.back();
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, ItemCentre(GroupItem(nLast)));
    EXPECT_EQ(Hints().back(), nLast);
    EXPECT_EQ(FavIds(), EntryIdsInFile(nLast));
    // Clicking the root sends hint 0, which leaves the list and the channel view on the group
    // shown before.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, ItemCentre(Root()));
    EXPECT_EQ(Hints().back(), 0);
    EXPECT_EQ(FavIds(), EntryIdsInFile(nLast));
    EXPECT_EQ(Channels().CurFavGroup(), nLast);
}

TEST_F(FavGrpTest, WithoutGroupsTheRootStandsAloneAndNoGroupIsAnnounced)
{
    SampleDbOptions options;
    // A sample with no groups: the tree keeps only its root, and the announced hint is -1.
    options.groups = 0;
    MakeScreen(options);
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Hints(), std::vector<int>{-1});
    EXPECT_EQ(FavRows().GetItemCount(), 0);
    EXPECT_EQ(Channels().CurFavGroup(), -1);
}

TEST_F(FavGrpTest, WithoutADatabaseTheTreeIsEmptyAndCommandsDoNothing)
{
    // No database is opened, so the tree stays empty; Add and Delete must return without boxes and
    // without setting g_bModified.
    MakeScreen({}, false);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    Groups().OnAdd();
    Groups().OnDelete();
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(g_bModified, 0);
}

// ------------------------------------------------------------- add, rename

struct LabelCase {
    // Used as the test name by PrintTo and by the instantiation's name generator.
    const char* name;
    bool bAdd;             // Add a group, or F2 on the first group
    const char* pszTyped;  // typed after selecting the whole label
    Qt::Key endKey;
    const char* pszExpected;  // nullptr: the name the group had
};

void PrintTo(const LabelCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FavGrpLabelTest : public FavGrpTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(FavGrpLabelTest, LabelEditStoresTheNameItEndsWith)
{
    const LabelCase& c = GetParam();
    MakeScreen();
    // Snapshots taken before the edit; a new group is expected to get max id + 1 and max sequence
    // + 1, so with ids up to 4 it becomes group 5.
    const auto before = Rows("SELECT * FROM FAVGRPInfo ORDER BY FAVGRP_ID");
    const int nMaxSeq = static_cast<int>(Scalar("SELECT max(FAVGRP_Seq) FROM FAVGRPInfo"));
    const int nMaxId = static_cast<int>(Scalar("SELECT max(FAVGRP_ID) FROM FAVGRPInfo"));
    int nId = GroupIds()[0];
    const QString strOldName = GroupNames()[0];
    if (c.bAdd) {
        // Dispatched the way the menu or toolbar would send it.
        Groups().RouteCommand(ID_EDIT_ADD);
        nId = nMaxId + 1;
        // The group is in the file as "New" while its label is edited.
        EXPECT_EQ(Text("SELECT name || '|' || FAVGRP_Seq FROM FAVGRPInfo WHERE FAVGRP_ID = " +
                       std::to_string(nId)),
                  "New|" + std::to_string(nMaxSeq + 1));
        EXPECT_EQ(GroupIds().back(), nId);
        EXPECT_EQ(Tree().selectedItems().value(0), GroupItem(nId));
        EXPECT_EQ(Hints().back(), nId);
        // The insert alone marks the file modified, before any name is typed.
        EXPECT_EQ(g_bModified, 1);
    } else {
        Tree().setFocus();
        // F2 opens the label editor on the current item, which is the first group selected by the
        // initial update.
        QTest::keyClick(&Tree(), Qt::Key_F2);
    }
    QLineEdit* pEdit = LabelEditor();
    ASSERT_NE(pEdit, nullptr);
    // Selecting everything first makes the typed text replace the whole label.
    pEdit->selectAll();
    for (const QChar ch : QString::fromUtf8(c.pszTyped)) {
        // Each character is sent as its own key press carrying only text, as typing would, so the
        // editor's per-keystroke limits apply.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(pEdit, &press);
    }
    // Return commits the label and Escape cancels it.
    QTest::keyClick(pEdit, c.endKey);
    QCoreApplication::processEvents();

    // A null expectation means the group keeps the name it had before the edit.
    const QString strExpected = c.pszExpected ? QString::fromLatin1(c.pszExpected) : strOldName;
    EXPECT_EQ(GroupItem(nId)->text(0), strExpected);
    EXPECT_EQ(Latin1(Text("SELECT name FROM FAVGRPInfo WHERE FAVGRP_ID = " + std::to_string(nId))),
              strExpected);
    // Only a cancelled F2 must leave the table untouched; a cancelled Add has already inserted
    // "New".
    if (!c.bAdd && c.endKey == Qt::Key_Escape) {
        EXPECT_EQ(Rows("SELECT * FROM FAVGRPInfo ORDER BY FAVGRP_ID"), before);
    }
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// In AtMost15Characters twenty letters are typed and the first fifteen remain; in the other cases
// characters the editor refuses are dropped and the rest kept.
INSTANTIATE_TEST_SUITE_P(
        Cases, FavGrpLabelTest,
        ::testing::Values(LabelCase{"AddThenName", true, "Sports", Qt::Key_Return, "Sports"},
                          LabelCase{"AddCancelledKeepsNew", true, "Sports", Qt::Key_Escape, "New"},
                          LabelCase{"AtMost15Characters", true, "ABCDEFGHIJKLMNOPQRST",
                                    Qt::Key_Return, "ABCDEFGHIJKLMNO"},
                          LabelCase{"CharacterOutsideLatin1IsRefused", true,
                                    "Caf\xC3\xA9 \xE2\x82\xAC", Qt::Key_Return, "Caf\xE9 "},
                          LabelCase{"F2Renames", false, "Kids", Qt::Key_Return, "Kids"},
                          LabelCase{"F2CancelledChangesNothing", false, "Kids", Qt::Key_Escape,
                                    nullptr}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavGrpTest, KeysWhileEditingBelongToTheEditor)
{
    MakeScreen();
    const int nId = GroupIds()[0];
    const QString strOldName = GroupNames()[0];
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_F2);
    QLineEdit* pEdit = LabelEditor();
    ASSERT_NE(pEdit, nullptr);
    // With the cursor at 0, Delete removes the first character, so the expected name is the old
    // one minus its first letter.
    pEdit->setCursorPosition(0);
    // Delete removes a character instead of the group.
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // No delete question appeared, so the key went to the editor and not to the tree's Delete.
    EXPECT_TRUE(m_ui.Boxes().empty());
    ASSERT_NE(GroupItem(nId), nullptr);
    const QString strName = GroupItem(nId)->text(0);
    EXPECT_EQ(Latin1(Text("SELECT name FROM FAVGRPInfo WHERE FAVGRP_ID = " + std::to_string(nId))),
              strName);
    EXPECT_EQ(strName, strOldName.mid(1));
}

// ------------------------------------------------------------------ delete

TEST_F(FavGrpTest, DeleteAsksThenRemovesTheGroupAndItsEntries)
{
    MakeScreen();
    // Groups 1 and 2 both hold the shared channel.
    SelectGroup(1);
    const auto before = FavTables();

    // Answering No first shows that declining changes neither table.
    m_ui.AnswerBox(IDNO);
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, kDeleteQuestion);
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::YesNo);
    EXPECT_EQ(m_ui.Boxes()[0].icon, framework::MbIcon::Question);
    EXPECT_EQ(FavTables(), before);
    EXPECT_NE(GroupItem(1), nullptr);

    // The count of other groups' entries proves that only group 1's entries go.
    const long long nOthers = Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID <> 1");
    m_ui.AnswerBox(IDYES);
    Groups().RouteCommand(ID_EDIT_DELETE);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo WHERE FAVGRP_ID = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID <> 1"), nOthers);
    // Group 2's entry for channel 1 survives even though group 1 held the same channel.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 2 AND CH_ID = 1"), 1);
    EXPECT_EQ(GroupItem(1), nullptr);
    EXPECT_EQ(GroupIds(), GroupIdsInFile());
    EXPECT_EQ(g_bModified, 1);

    // The deleted group is announced last: the list shows nothing, and the
    // channel list has no group for drops any more.
    EXPECT_EQ(Hints().back(), 1);
    // The list shows nothing and the channel view has no drop group, since the announced group no
    // longer exists.
    EXPECT_EQ(FavRows().GetItemCount(), 0);
    EXPECT_EQ(Channels().CurFavGroup(), -1);
}

TEST_F(FavGrpTest, TheRootIsNeitherDeletedNorRenamed)
{
    MakeScreen();
    // With the root current, neither Delete nor Edit may act: no editor, no question, no change.
    Tree().setCurrentItem(Root());
    const auto before = FavTables();
    const int nGroups = Root()->childCount();
    Groups().RouteCommand(ID_EDIT_DELETE);
    Groups().RouteCommand(ID_EDIT_EDIT);
    EXPECT_EQ(LabelEditor(), nullptr);
    EXPECT_EQ(Root()->childCount(), nGroups);
    EXPECT_EQ(FavTables(), before);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// -------------------------------------------------------------- group swap

TEST_F(FavGrpTest, DraggingAGroupOntoAnotherSwapsTheirPlaces)
{
    MakeScreen();
    const std::vector<int> ids = GroupIds();
    const QStringList names = GroupNames();
    const auto seqOf = [](int nId) {
        return Scalar("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE FAVGRP_ID = " + std::to_string(nId));
    };
    // Sequences of the first and third groups, which the drag must exchange.
    const long long nSeq0 = seqOf(ids[0]);
    const long long nSeq2 = seqOf(ids[2]);
    const auto entries = Rows("SELECT * FROM FAVListInfo ORDER BY FAVList_ID");
    const size_t nHints = Hints().size();
    const int nShown = FavList().CurGroup();

    // Drags the first group onto the third; the second and fourth keep their places.
    mouse_drag::Drag(Tree().viewport(), ItemCentre(Root()->child(0)), Tree().viewport(),
                     ItemCentre(Root()->child(2)));
    EXPECT_FALSE(Groups().IsDragging());

    std::vector<int> swapped = ids;
    std::swap(swapped[0], swapped[2]);
    QStringList swappedNames = names;
    swappedNames.swapItemsAt(0, 2);
    EXPECT_EQ(GroupIds(), swapped);
    EXPECT_EQ(GroupNames(), swappedNames);
    EXPECT_EQ(GroupIdsInFile(), swapped);
    // The rows keep their ids and names and only trade sequence values.
    EXPECT_EQ(seqOf(ids[0]), nSeq2);
    EXPECT_EQ(seqOf(ids[2]), nSeq0);
    // No group is left at the sequence value the swap passes through, as in the swap failure case
    // below.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo WHERE FAVGRP_Seq = 1000"), 0);
    EXPECT_EQ(TextsOf("SELECT name FROM FAVGRPInfo ORDER BY FAVGRP_Seq"), swappedNames);
    // A swap touches only the group table; no entry moves between groups.
    EXPECT_EQ(Rows("SELECT * FROM FAVListInfo ORDER BY FAVList_ID"), entries);
    // Nothing is announced: the list keeps its group.
    EXPECT_EQ(Hints().size(), nHints);
    EXPECT_EQ(FavList().CurGroup(), nShown);
    // The drop highlight is cleared once the drag ends.
    EXPECT_EQ(list_drag::DropHighlight(&Tree()), nullptr);
    EXPECT_EQ(g_bModified, 1);
}

enum class Target { Root, EmptySpace, Itself, FavList };

struct NoSwapCase {
    const char* name;
    bool bDragRoot;
    Target target;
    // The g_bModified value expected after the drag.
    int16_t nModified;
};

void PrintTo(const NoSwapCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FavGrpNoSwapTest : public FavGrpTest, public ::testing::WithParamInterface<NoSwapCase> {};

TEST_P(FavGrpNoSwapTest, DragThatSwapsNothing)
{
    const NoSwapCase& c = GetParam();
    MakeScreen();
    const auto before = FavTables();
    const std::vector<int> ids = GroupIds();
    // The root, or the second group.
    QTreeWidgetItem* pFrom = c.bDragRoot ? Root() : Root()->child(1);
    QWidget* pTo = Tree().viewport();
    QPoint ptTo;
    switch (c.target) {
    case Target::Root:
        ptTo = ItemCentre(Root());
        break;
    case Target::EmptySpace:
        ptTo = EmptySpace();
        break;
    case Target::Itself:
        ptTo = ItemCentre(pFrom);
        break;
    case Target::FavList:
        pTo = FavRows().viewport();
        // A point inside the favourite list, so the release happens outside the tree.
        ptTo = RowCentre(FavRows(), 0);
        break;
    }
    mouse_drag::Press(Tree().viewport(), ItemCentre(pFrom));
    // A 12-pixel move after the press starts the drag; dragging the root never starts one.
    mouse_drag::Move(Tree().viewport(), ItemCentre(pFrom) + QPoint(12, 0));
    EXPECT_EQ(Groups().IsDragging(), !c.bDragRoot);
    mouse_drag::Move(pTo, ptTo);
    mouse_drag::Release(pTo, ptTo);

    EXPECT_FALSE(Groups().IsDragging());
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(GroupIds(), ids);
    // Dropping a group on itself still sets g_bModified to 1, while every other case leaves it at
    // 0.
    EXPECT_EQ(g_bModified, c.nModified);
}

INSTANTIATE_TEST_SUITE_P(
        Cases, FavGrpNoSwapTest,
        ::testing::Values(NoSwapCase{"RootIsNotDragged", true, Target::EmptySpace, 0},
                          NoSwapCase{"OntoTheRoot", false, Target::Root, 0},
                          NoSwapCase{"OntoEmptySpace", false, Target::EmptySpace, 0},
                          NoSwapCase{"OutsideTheTree", false, Target::FavList, 0},
                          NoSwapCase{"OntoItself", false, Target::Itself, 1}),
        [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------- root and menu

TEST_F(FavGrpTest, PressOnTheSelectedRootTogglesIt)
{
    MakeScreen();
    // The first click only selects the root, which was not selected, so it stays expanded with
    // toggle state 0.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, ItemCentre(Root()));
    ASSERT_EQ(Tree().selectedItems().value(0), Root());
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Groups().RootToggleState(), 0);

    // A press on the root while it is already selected toggles it: collapsed, with the collapsed
    // image and state 1; the next press expands it again.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, ItemCentre(Root()));
    EXPECT_FALSE(Root()->isExpanded());
    EXPECT_EQ(Groups().ItemImage(Root()), CFavGrpView::kImageRootCollapsed);
    EXPECT_EQ(Groups().RootToggleState(), 1);

    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, ItemCentre(Root()));
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Groups().ItemImage(Root()), CFavGrpView::kImageRootExpanded);
    EXPECT_EQ(Groups().RootToggleState(), 0);
}

TEST_F(FavGrpTest, ContextMenuOnAGroupSelectsItAndRoutesItsCommands)
{
    MakeScreen();
    const int nLast = GroupIds().back();
    // A right click below all items opens no menu.
    RightClick(EmptySpace());
    EXPECT_TRUE(m_ui.Menus().empty());

    // The queued answer makes the next menu return Add, so the command is run as if chosen.
    m_ui.AnswerMenu(ID_EDIT_ADD);
    RightClick(ItemCentre(GroupItem(nLast)));
    ASSERT_EQ(m_ui.Menus().size(), 1u);
    QStringList texts;
    std::vector<bool> enabled;
    for (const auto& item : m_ui.Menus()[0]) {
        // Separators have id 0 and are shown as "-" for comparison.
        texts << (item.id == 0 ? QStringLiteral("-") : item.text);
        enabled.push_back(item.enabled);
    }
    EXPECT_EQ(texts, (QStringList{"Add", "Edit\tSpace", "Delete\tDel", "-", "Renumber"}));
    // Renumber is listed but disabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, false}));
    // The right click selected the group under the pointer and announced it.
    EXPECT_TRUE(std::find(Hints().begin(), Hints().end(), nLast) != Hints().end());
    // Add ran: a group "New" at the end.
    EXPECT_EQ(GroupNames().back(), "New");
    EXPECT_EQ(GroupIds(), GroupIdsInFile());
}

// ---------------------------------------------------- failed writes

enum class Action { Add, Rename, Delete, Swap };

struct FailureCase {
    const char* name;
    Action action;
    // Passed as the strWhen of FailingTrigger.
    const char* pszTrigger;
};

void PrintTo(const FailureCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FavGrpFailureTest : public FavGrpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FavGrpFailureTest, FailedWriteIsReportedAndTheTreeShowsTheFile)
{
    const FailureCase& c = GetParam();
    MakeScreen();
    // From here on the statement the case targets aborts.
    Sql(FailingTrigger("fail", c.pszTrigger));
    const auto before = FavTables();
    const std::vector<int> ids = GroupIds();
    const QStringList names = GroupNames();

    switch (c.action) {
    case Action::Add:
        Groups().RouteCommand(ID_EDIT_ADD);
        // The failed insert leaves no new item, so no label editor opens.
        EXPECT_EQ(LabelEditor(), nullptr);
        break;
    case Action::Rename: {
        SelectGroup(ids[1]);
        Groups().RouteCommand(ID_EDIT_EDIT);
        QLineEdit* pEdit = LabelEditor();
        ASSERT_NE(pEdit, nullptr);
        // The text is set directly; the UPDATE runs when Return commits it.
        pEdit->setText(QStringLiteral("Renamed"));
        QTest::keyClick(pEdit, Qt::Key_Return);
        break;
    }
    case Action::Delete:
        SelectGroup(1);
        m_ui.AnswerBox(IDYES);
        Groups().RouteCommand(ID_EDIT_DELETE);
        break;
    case Action::Swap:
        mouse_drag::Drag(Tree().viewport(), ItemCentre(Root()->child(0)), Tree().viewport(),
                         ItemCentre(Root()->child(3)));
        break;
    }
    // Lets any queued reload after the failure run before checking.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ui.BoxTexts().last(), kCanceled);
    EXPECT_EQ(FavTables(), before);
    EXPECT_EQ(GroupIds(), ids);
    EXPECT_EQ(GroupNames(), names);
    // sqlite3_get_autocommit is nonzero only when no transaction is open; a transaction left open
    // would keep every later statement inside it.
    EXPECT_TRUE(sqlite3_get_autocommit(g_db)) << "a transaction was left open";
}

INSTANTIATE_TEST_SUITE_P(
        Cases, FavGrpFailureTest,
        ::testing::Values(FailureCase{"InsertAddsNoItem", Action::Add,
                                      "BEFORE INSERT ON FAVGRPInfo"},
                          FailureCase{"RenameKeepsTheOldLabel", Action::Rename,
                                      "BEFORE UPDATE ON FAVGRPInfo"},
                          // The second statement fails: the group must not go without
                          // its entries.
                          FailureCase{"DeleteKeepsGroupAndEntries", Action::Delete,
                                      "BEFORE DELETE ON FAVListInfo"},
                          // The last step fails after a group was parked at 1000.
                          FailureCase{"SwapIsUndoneWhole", Action::Swap,
                                      "BEFORE UPDATE ON FAVGRPInfo WHEN old.FAVGRP_Seq = 1000"}),
        [](const auto& info) { return std::string(info.param.name); });

}  // namespace
