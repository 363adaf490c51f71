// The channel list view: loading, view hints, Add / Edit / Delete through
// commands, keys, mouse and the context menu, the header sort and Renumber,
// with the database file checked after every change.
#include "channel_list_fixture.h"
#include "editors/channels/edit_channel_dlg.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/common/sort_header_view.h"
#include "framework/message_boxes.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Text of the box shown when a write is canceled. The failing Delete and Renumber tests expect it
// after their injected triggers fire.
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");
// Text of the question Delete asks, with Yes and No buttons and a question icon.
const QString kDeleteQuestion = QStringLiteral("Do you want to delete this channel from DB?");

// SQLite commit hook that counts commits into the caller's int. It returns 0, so each commit goes
// ahead, and callers remove it before their counter goes out of scope.
int CountCommit(void* pCount)
{
    ++*static_cast<int*>(pCount);
    return 0;
}

class ChannelViewTest : public ChannelListTest {
protected:
    // Collects the texts of column nCol from top to bottom, that is, in the list's current display
    // order.
    QStringList Column(int nCol) const
    {
        QStringList texts;
        for (int r = 0; r < List().GetItemCount(); ++r)
            texts << List().GetItemText(r, nCol);
        return texts;
    }

    // Collects the first field of each result row, converted with the same Latin1 used for Cell
    // values. This lets SQL results be compared with list texts.
    static QStringList TextsOf(const std::string& strSql)
    {
        QStringList texts;
        for (const auto& row : Rows(strSql))
            texts << Latin1(row[0]);
        return texts;
    }

    void ClickHeader(int nColumn, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView* pHeader = List().header();
        // The click lands 5 pixels into the section and halfway down the header, so it hits column
        // nColumn whatever the column widths are.
        const QPoint pt(pHeader->sectionViewportPosition(nColumn) + 5, pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), button, {}, pt);
    }

    // What a double click delivers: a click, then the double click.
    void DoubleClick(const QPoint& pt)
    {
        // The plain click comes first so that the list sees the same sequence a real double click
        // produces.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, pt);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, pt);
    }

    void ContextMenu()
    {
        const QPoint pt(20, 20);
        // The point is inside the viewport. sendEvent is synchronous, so a queued menu answer has
        // been acted on by the time this returns.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, List().viewport()->mapToGlobal(pt));
        QCoreApplication::sendEvent(List().viewport(), &event);
    }

    // Every column of the table, ordered by id: to prove a file unchanged.
    static std::vector<std::vector<std::string>> Table()
    {
        // SELECT * covers every column of every channel, high ids included.
        return Rows("SELECT * FROM ChannelInfo ORDER BY ch_id");
    }

    // The list shows each channel the file holds for its id.
    void ExpectRowsMatchTheirChannels() const
    {
        for (int r = 0; r < List().GetItemCount(); ++r) {
            // Item data is the channel id. Checking the name (column 1) and SID (column 7) against
            // the file catches a sort that moves texts without their data.
            const int nId = List().GetItemData(r);
            EXPECT_EQ(List().GetItemText(r, 1), Latin1(Cell(nId, "name"))) << "row " << r;
            EXPECT_EQ(List().GetItemText(r, 7), Latin1(Cell(nId, "pg_id"))) << "row " << r;
        }
    }
};

// ------------------------------------------------------------- loading

TEST_F(ChannelViewTest, InitialUpdateLoadsTheChannelsAndRestoresTheSettings)
{
    // Before any file is open, the view builds its 14 columns with no rows and applies the stored
    // settings once.
    MakeView();
    EXPECT_EQ(m_pView->objectName(), "IDD_VELMORA_FORM");
    EXPECT_EQ(List().objectName(), "IDC_CHANNEL_LIST");
    EXPECT_EQ(List().GetColumnCount(), 14);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(m_doc.m_nApplyStoredSettings, 1);
    // The list is the view's rect grown by 2 pixels on each side: 900 by 400 gives (-2, -2, 904,
    // 404), and after the resize below, 500 by 300 gives 504 by 304.
    EXPECT_EQ(List().geometry(), QRect(-2, -2, 904, 404));

    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    m_pView->OnInitialUpdate();
    // A second initial update reloads the rows and applies the settings again, but it does not add
    // the 14 columns a second time.
    EXPECT_EQ(List().GetColumnCount(), 14);  // the column set goes in once
    EXPECT_EQ(m_doc.m_nApplyStoredSettings, 2);
    // Only ids below 20000 are listed, ordered by ch_order. Column 0 shows that number.
    EXPECT_EQ(Ids(), IdsOf("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"));
    EXPECT_EQ(Column(0),
              TextsOf("SELECT ch_order FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"));

    m_pView->resize(500, 300);
    EXPECT_EQ(List().geometry(), QRect(-2, -2, 504, 304));

    // After the file is closed the list empties.
    CloseDb();
    // With the file closed, the reload leaves the list empty instead of keeping the old rows.
    m_pView->OnInitialUpdate();
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(ChannelViewTest, OnlyNonZeroHintsWithAnOpenFileChangeTheCurrentGroup)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(5));
    MakeView();
    EXPECT_EQ(m_pView->CurFavGroup(), -1);
    struct Step {
        int hint;
        int expected;
    };
    // Traced: hint 3 sets 3, hint 0 keeps 3, -1 sets -1, 0 keeps -1 and 2 sets 2. Any non-zero
    // hint, negative ones included, replaces the group.
    for (const Step& step : {Step{3, 3}, Step{0, 3}, Step{-1, -1}, Step{0, -1}, Step{2, 2}}) {
        m_doc.UpdateAllViews(m_pOther.get(), step.hint);
        EXPECT_EQ(m_pView->CurFavGroup(), step.expected) << "hint " << step.hint;
    }
    CloseDb();
    // With the file closed, hint 4 is ignored and the group stays 2.
    m_doc.UpdateAllViews(m_pOther.get(), 4);
    EXPECT_EQ(m_pView->CurFavGroup(), 2);
}

// ----------------------------------------------------------------- Add

TEST_F(ChannelViewTest, AddChecksTheLastNumberFirst)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(10));
    // The last channel gets a different number on each pass. The view is rebuilt so that its last
    // row shows that number.
    for (int nLast : {19998, 19999, 20500}) {
        Sql("UPDATE ChannelInfo SET ch_order = " + std::to_string(nLast) + " WHERE ch_id = 10");
        MakeView();
        ASSERT_EQ(List().GetItemText(List().GetItemCount() - 1, 0), QString::number(nLast));
        m_ui.Clear();
        // The command reports itself handled whether it opens the dialog or refuses.
        EXPECT_TRUE(m_pView->RouteCommand(ID_EDIT_ADD));
        // 19998 opens the dialog. 19999 and 20500 are refused with a box before any dialog opens.
        if (nLast < 19999) {
            EXPECT_EQ(m_ui.Dialogs(), QStringList{"IDD_EDIT_CHANNEL"}) << nLast;
            EXPECT_TRUE(m_ui.BoxTexts().isEmpty()) << nLast;
        } else {
            EXPECT_TRUE(m_ui.Dialogs().isEmpty()) << nLast;
            EXPECT_EQ(m_ui.BoxTexts(), QStringList{"exceed valid number!"}) << nLast;
        }
    }

    // The last number shown is low, but the next id would be 20000, which
    // is never listed: refused the same way, nothing written.
    Sql("UPDATE ChannelInfo SET ch_order = 10, ch_id = 19999 WHERE ch_id = 10");
    // The count is taken before the command, so the check after it shows that the refusal inserted
    // nothing.
    const long long nChannels = Scalar("SELECT count(*) FROM ChannelInfo");
    MakeView();
    m_ui.Clear();
    EXPECT_TRUE(m_pView->RouteCommand(ID_EDIT_ADD));
    EXPECT_TRUE(m_ui.Dialogs().isEmpty());
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"exceed valid number!"});
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), nChannels);
}

TEST_F(ChannelViewTest, AddAppendsTheNewChannelNumberedByItsId)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    // Fills the new channel's fields. The nested OnModal queues the answer for the dialog opened
    // by the NIT button, before that button is clicked.
    m_ui.OnModal([this](QDialog& dlg) {
        SetText(dlg, "IDC_EDITCH_NAME", "Late Night");
        SetText(dlg, "IDC_EDITCH_SERVICE_ID", "77");
        SetText(dlg, "IDC_EDITCH_VPID", "1");
        SetText(dlg, "IDC_EDITCH_APID", "2");
        SetText(dlg, "IDC_EDITCH_PCR_PID", "3");
        SetText(dlg, "IDC_EDITCH_PMT_PID", "4");
        SetText(dlg, "IDC_EDITCH_PROVIDER", "ARD");
        m_ui.OnModal(PickNit(1, 2));
        Click(dlg, "IDC_EDITCH_NIT_INFO");
        Click(dlg, "IDOK");
    });
    m_pView->RouteCommand(ID_EDIT_ADD);
    // The new channel is appended as row 20 with id 21. The id is also its number, both in the
    // list and as ch_order in the file.
    ASSERT_EQ(List().GetItemCount(), 21);
    EXPECT_EQ(List().GetItemData(20), 21);
    EXPECT_EQ(List().GetItemText(20, 0), "21");
    EXPECT_EQ(List().GetItemText(20, 1), "Late Night");
    // Columns 3, 4 and 6 come from the NIT choice, and column 13 from the provider field.
    EXPECT_EQ(List().GetItemText(20, 3), "Astra 19.2E");
    EXPECT_EQ(List().GetItemText(20, 4), "11041");
    EXPECT_EQ(List().GetItemText(20, 6), "H");
    EXPECT_EQ(List().GetItemText(20, 13), "ARD");
    EXPECT_EQ(Cell(21, "ch_order"), "21");
    EXPECT_EQ(g_bModified, 1);
}

// ---------------------------------------------------------------- Edit

TEST_F(ChannelViewTest, EditRewritesTheRowAndAsksTheOtherViewsToReload)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    // With 9 and 12 selected, the dialog opens for 9. nRow is kept to show the edited row stays in
    // place.
    SelectIds({9, 12});
    const int nRow = RowOf(9);
    m_ui.OnModal([](QDialog& dlg) {
        EXPECT_EQ(dynamic_cast<CEditChannelDlg&>(dlg).ChannelId(), 9);
        SetText(dlg, "IDC_EDITCH_NAME", "BR Nord");
        Click(dlg, "IDOK");
    });
    m_pView->RouteCommand(ID_EDIT_EDIT);
    EXPECT_EQ(List().GetItemText(nRow, 1), "BR Nord");
    EXPECT_EQ(List().GetItemData(nRow), 9);
    EXPECT_EQ(List().GetItemText(nRow, 0), Latin1(Cell(9, "ch_order")));
    EXPECT_EQ(Cell(9, "name"), "BR Nord");
    // Exactly one hint 0 reaches the other view, sent by this view.
    EXPECT_EQ(m_pOther->m_updates,
              (std::vector<std::pair<framework::View*, int>>{{m_pView.get(), 0}}));
    EXPECT_EQ(g_bModified, 1);

    // Cancel changes nothing and tells nobody.
    g_bModified = 0;
    m_pOther->m_updates.clear();
    m_ui.OnModal([](QDialog& dlg) {
        SetText(dlg, "IDC_EDITCH_NAME", "Not Kept");
        Click(dlg, "IDCANCEL");
    });
    // Space opens Edit, as the menu text "Edit\tSpace" announces. Here it runs the cancel path.
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_EQ(List().GetItemText(nRow, 1), "BR Nord");
    EXPECT_EQ(Cell(9, "name"), "BR Nord");
    EXPECT_TRUE(m_pOther->m_updates.empty());
    EXPECT_EQ(g_bModified, 0);
    // Both edits opened the dialog, so the cancel path really ran and was not skipped.
    EXPECT_EQ(m_ui.Dialogs().size(), 2);
}

TEST_F(ChannelViewTest, EditWithNothingSelectedOpensANewChannel)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // Number 19999 would refuse Add, yet Edit with nothing selected still opens the dialog.
    Sql("UPDATE ChannelInfo SET ch_order = 19999 WHERE ch_id = 20");  // no number check here
    MakeView();
    List().clearSelection();
    int nAddModes = 0;
    // Add mode is recognised by a channel id of -1 and an empty number field. Each use rejects the
    // dialog, so nothing is written.
    const auto expectAddMode = [&nAddModes](QDialog& dlg) {
        EXPECT_EQ(dynamic_cast<CEditChannelDlg&>(dlg).ChannelId(), -1);
        EXPECT_EQ(GetText(dlg, "IDC_EDITCH_CH_NO"), "");
        ++nAddModes;
        dlg.reject();
    };
    // Three answers are queued for the three ways in: the command, the Space key and a double
    // click below the last row.
    for (int i = 0; i < 3; ++i)
        m_ui.OnModal(expectAddMode);

    m_pView->RouteCommand(ID_EDIT_EDIT);
    QTest::keyClick(&List(), Qt::Key_Space);
    const QRect last = List().GetRowRect(List().GetItemCount() - 1);
    // The point is 20 pixels below the last row, but kept 5 pixels inside the viewport. The assert
    // below checks that no row is there.
    const QPoint below(60, std::min(last.bottom() + 20, List().viewport()->height() - 5));
    ASSERT_EQ(List().RowAt(below), -1);
    DoubleClick(below);
    EXPECT_EQ(nAddModes, 3);
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());

    // A double click on a row edits that row.
    m_ui.OnModal([](QDialog& dlg) {
        EXPECT_EQ(dynamic_cast<CEditChannelDlg&>(dlg).ChannelId(), 3);
        dlg.reject();
    });
    DoubleClick(List().GetRowRect(RowOf(3)).center());
    // Every queued dialog answer was used, so no route opened the dialog less or more often than
    // expected.
    EXPECT_EQ(m_ui.Pending(), 0u);
}

// -------------------------------------------------------------- Delete

TEST_F(ChannelViewTest, DeleteRemovesEverySelectedChannelInOneTransaction)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    SelectIds({1, 9, 19});  // all three are in favourite groups; 1 has a schedule row
    ASSERT_GT(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID IN (1, 9, 19)"), 0);

    // No: nothing happens.
    m_ui.AnswerBox(IDNO);
    // Del asks first. Answering No leaves all 20 rows and the three channels in the file.
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(List().GetItemCount(), 20);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id IN (1, 9, 19)"), 3);

    int nCommits = 0;
    sqlite3_commit_hook(g_db, CountCommit, &nCommits);
    m_ui.AnswerBox(IDYES);
    m_pView->RouteCommand(ID_EDIT_DELETE);
    sqlite3_commit_hook(g_db, nullptr, nullptr);

    // Two boxes are recorded: the No from the Del key and this Yes, both asking the same question.
    ASSERT_EQ(m_ui.Boxes().size(), 2u);
    EXPECT_EQ(m_ui.Boxes()[1].text, kDeleteQuestion);
    EXPECT_EQ(m_ui.Boxes()[1].buttons, framework::MbButtons::YesNo);
    EXPECT_EQ(m_ui.Boxes()[1].icon, framework::MbIcon::Question);
    // Three channels are deleted in a single commit.
    EXPECT_EQ(nCommits, 1);
    EXPECT_EQ(List().GetItemCount(), 17);
    EXPECT_EQ(RowOf(1), -1);
    EXPECT_EQ(RowOf(9), -1);
    EXPECT_EQ(RowOf(19), -1);
    EXPECT_EQ(List().GetSelectedCount(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id IN (1, 9, 19)"), 0);
    // The channels' favourite-group entries and channel 1's schedule row are deleted along with
    // them.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID IN (1, 9, 19)"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ScheduleInfo WHERE ch_id = 1"), 0);
    EXPECT_EQ(Ids(), IdsOf("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"));
    EXPECT_EQ(m_pOther->m_updates,
              (std::vector<std::pair<framework::View*, int>>{{m_pView.get(), 0}}));
    EXPECT_EQ(g_bModified, 1);
    // The wait cursor shown during the delete is taken down again.
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

TEST_F(ChannelViewTest, DeleteThatFailsPartWayIsRolledBackAndReported)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    // Deleting channel 15 aborts. Channel 2 comes before it in the selection, so only a rollback
    // can leave its rows in place.
    Sql("CREATE TRIGGER fail_delete BEFORE DELETE ON ChannelInfo WHEN old.ch_id = 15 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const auto before = Table();
    const long long nEntries = Scalar("SELECT count(*) FROM FAVListInfo");
    const auto ids = Ids();
    SelectIds({2, 15, 16});  // 2 goes first, then 15 fails

    m_ui.AnswerBox(IDYES);
    m_pView->RouteCommand(ID_EDIT_DELETE);
    // After the question, one canceled box reports the failure.
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kDeleteQuestion, kCanceled}));
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), nEntries);
    // Autocommit is back on, so the failed delete left no transaction open.
    EXPECT_NE(sqlite3_get_autocommit(g_db), 0);
    // The list keeps every row, including channel 2, and nothing is sent to the other view.
    EXPECT_EQ(Ids(), ids);
    EXPECT_TRUE(m_pOther->m_updates.empty());
    EXPECT_EQ(g_bModified, 0);
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

// ------------------------------------------------------------ Context menu

TEST_F(ChannelViewTest, ContextMenuOffersTheEditCommandsGrayedWithoutAFile)
{
    MakeView();
    ContextMenu();
    ASSERT_EQ(m_ui.Menus().size(), 1u);
    const auto& items = m_ui.Menus()[0];
    // The 8 items include two separators, which have id 0 and empty text.
    ASSERT_EQ(items.size(), 8u);
    const std::vector<std::pair<int, QString>> expected = {
            {ID_EDIT_ADD, "Add"},
            {ID_EDIT_EDIT, "Edit\tSpace"},
            {ID_EDIT_DELETE, "Delete\tDel"},
            {0, ""},
            {ID_RENUMBER, "Renumber"},
            {0, ""},
            {ID_MOVE_TO_POSITION, "Move to position..."},
            {ID_SET_FLAGS, "Set flags..."}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].first);
        EXPECT_EQ(items[i].text, expected[i].second);
        // Separators are skipped. Every command is grayed while no file is open.
        if (items[i].id != 0) {
            EXPECT_FALSE(items[i].enabled) << i;
        }
    }

    OpenSample(SampleTarget::Veyra400, WithChannels(5));
    m_pView->OnInitialUpdate();
    List().SetRowSelected(1, true);
    // The menu is answered with Delete and the question with No. The single question box expected
    // afterwards shows that Delete ran from the menu.
    m_ui.AnswerMenu(ID_EDIT_DELETE);
    m_ui.AnswerBox(IDNO);
    ContextMenu();
    ASSERT_EQ(m_ui.Menus().size(), 2u);
    for (const auto& item : m_ui.Menus()[1]) {
        if (item.id != 0) {
            EXPECT_TRUE(item.enabled) << item.id;
        }
    }
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kDeleteQuestion});
}

// ---------------------------------------------------- Header sort, Renumber

TEST_F(ChannelViewTest, HeaderClicksSortNumbersAndTextsBothWaysWithArrows)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    // The arrows are compared as images, because pixmaps cannot be compared directly.
    const QImage up = CSortHeaderView::MakeSortArrow(true).toImage();
    const QImage down = CSortHeaderView::MakeSortArrow(false).toImage();
    const auto arrowOf = [this](int nCol) {
        return List()
                .model()
                ->headerData(nCol, Qt::Horizontal, CRecordListCtrl::kSortArrowRole)
                .value<QPixmap>()
                .toImage();
    };
    // Checks that only nCol shows the given arrow, and that every other header has no arrow and
    // left-aligned text. An nCol of -1 checks that no column has an arrow.
    const auto expectOnlyArrow = [&](int nCol, const QImage& arrow) {
        for (int c = 0; c < List().GetColumnCount(); ++c) {
            if (c == nCol) {
                EXPECT_EQ(arrowOf(c), arrow) << c;
            } else {
                EXPECT_TRUE(arrowOf(c).isNull()) << c;
                EXPECT_EQ(
                        Qt::Alignment(List().model()
                                              ->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)
                                              .toInt()) &
                                Qt::AlignHorizontal_Mask,
                        Qt::AlignLeft)
                        << c;
            }
        }
    };

    // SID: numeric, ascending then descending.
    ClickHeader(7);
    // Sorting by SID is numeric and excludes channels with ids of 20000 and above.
    EXPECT_EQ(Column(7),
              TextsOf("SELECT pg_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY pg_id"));
    expectOnlyArrow(7, up);
    ClickHeader(7);
    EXPECT_EQ(Column(7),
              TextsOf("SELECT pg_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY pg_id DESC"));
    expectOnlyArrow(7, down);
    // The second click on the same column reverses the order.
    EXPECT_FALSE(m_pView->SortAscending());

    // Another column: ascending first, texts in natural order (case and
    // accents as a reader takes them; the sorter's tests have the table).
    ClickHeader(1);
    EXPECT_TRUE(m_pView->SortAscending());
    // The expected order is built from the names in id order and then stable-sorted, so names that
    // compare equal keep the order the list must keep too.
    QStringList natural =
            TextsOf("SELECT name FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_id");
    QCollator collator(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(natural.begin(), natural.end(),
                     [&collator](const QString& a, const QString& b) { return collator(a, b); });
    EXPECT_EQ(Column(1), natural);
    expectOnlyArrow(1, up);
    ExpectRowsMatchTheirChannels();

    // "Type": Radio rows before TV rows, then after them.
    ClickHeader(2);
    EXPECT_EQ(Column(2).first(), "Radio");
    ClickHeader(2);
    EXPECT_EQ(Column(2).first(), "TV");
    EXPECT_EQ(Column(2).last(), "Radio");

    // A right click sorts nothing.
    const QStringList names = Column(1);
    // A right click on the header changes neither the order nor the sort column, which stays 2.
    ClickHeader(1, Qt::RightButton);
    EXPECT_EQ(Column(1), names);
    EXPECT_EQ(m_pView->SortColumn(), 2);

    // "No" shows no arrow at all.
    ClickHeader(0);
    // Column 0 sorts by number like the others, but no header shows an arrow.
    EXPECT_EQ(Column(0),
              TextsOf("SELECT ch_order FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"));
    expectOnlyArrow(-1, QImage());
    ExpectRowsMatchTheirChannels();
}

TEST_F(ChannelViewTest, EmptyFirstTextSortsTheColumnAsNumbers)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    MakeView();
    ClickHeader(0);
    // After the sort by number, the first flag text is empty. Since IsAllDigits("") is true, the
    // whole column sorts as numbers.
    ASSERT_EQ(List().GetItemText(0, 12), "");
    ASSERT_FALSE(CVelmoraView::IsAllDigits("12a"));
    ASSERT_TRUE(CVelmoraView::IsAllDigits(""));
    // As numbers every flag text is 0: nothing moves (the sort keeps equal
    // rows in order).
    const auto ids = Ids();
    ClickHeader(12);
    EXPECT_EQ(Ids(), ids);
    ExpectRowsMatchTheirChannels();
}

TEST_F(ChannelViewTest, RenumberWritesTheShownOrderAndKeepsTheHighChannels)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // The three channels with ids of 20000 and above are never listed. Renumber must leave them
    // unchanged.
    const auto high = Rows("SELECT * FROM ChannelInfo WHERE ch_id >= 20000 ORDER BY ch_id");
    ASSERT_EQ(high.size(), 3u);
    MakeView();
    // Sorting by name first makes the shown order differ from ch_order, so Renumber has something
    // to rewrite.
    ClickHeader(1);
    const QStringList names = Column(1);
    const auto ids = Ids();

    m_ui.AnswerMenu(ID_RENUMBER);
    ContextMenu();

    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    QStringList numbers;
    for (int i = 1; i <= 20; ++i)
        numbers << QString::number(i);
    // The numbers 1 to 20 now follow the shown order, and the rows keep their place.
    EXPECT_EQ(Column(0), numbers);
    EXPECT_EQ(Ids(), ids);
    // The file's order by ch_order now gives the same names and ids as the list.
    EXPECT_EQ(TextsOf("SELECT name FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"), names);
    EXPECT_EQ(IdsOf("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"), ids);
    EXPECT_EQ(Rows("SELECT * FROM ChannelInfo WHERE ch_id >= 20000 ORDER BY ch_id"), high);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_FALSE(framework::WaitCursor::IsShown());

    // Nothing but the number changed: a fresh load shows the same rows.
    m_pView->OnInitialUpdate();
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(Column(1), names);
}

TEST_F(ChannelViewTest, RenumberMatchesRowsByIdWhenNumbersRepeat)
{
    OpenSample(SampleTarget::Veyra300, WithChannels(20));
    // Two channels share number 5. Renumber must tell them apart by id, not by number.
    Sql("UPDATE ChannelInfo SET ch_order = 5 WHERE ch_id IN (3, 7)");
    // The snapshot leaves out ch_order, the only column Renumber may change.
    const auto before = Rows(
            "SELECT ch_id, ch_seq, name, nit_id, pg_id, sat_id, cas_type, media_mode, video_pid, "
            "audio_pid, pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day "
            "FROM ChannelInfo ORDER BY ch_id");
    MakeView();
    const auto ids = Ids();
    m_pView->RouteCommand(ID_RENUMBER);
    EXPECT_EQ(IdsOf("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order"), ids);
    // Afterwards every listed channel has its own number.
    EXPECT_EQ(Scalar("SELECT count(DISTINCT ch_order) FROM ChannelInfo WHERE ch_id < 20000"), 20);
    // Every channel keeps every other field.
    EXPECT_EQ(Rows("SELECT ch_id, ch_seq, name, nit_id, pg_id, sat_id, cas_type, media_mode, "
                   "video_pid, "
                   "audio_pid, pcr_pid, pmt_pid, pch_id, tuner_id, audio_mode, lock, hide, day "
                   "FROM ChannelInfo ORDER BY ch_id"),
              before);
}

TEST_F(ChannelViewTest, RenumberThatFailsLeavesTheFileAsItWas)
{
    OpenSample(SampleTarget::Corvid200, WithChannels(20));
    MakeView();
    ClickHeader(1);
    const QStringList numbers = Column(0);
    // The tenth channel written fails.
    const int nFailing = List().GetItemData(9);
    Sql("CREATE TRIGGER fail_insert BEFORE INSERT ON ChannelInfo WHEN new.ch_id = " +
        std::to_string(nFailing) + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const auto before = Table();

    m_pView->RouteCommand(ID_RENUMBER);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_EQ(Table(), before);
    // The failure left no transaction open, and the list keeps its old numbers.
    EXPECT_NE(sqlite3_get_autocommit(g_db), 0);
    EXPECT_EQ(Column(0), numbers);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_FALSE(framework::WaitCursor::IsShown());
}

TEST_F(ChannelViewTest, RenumberRefusesAListThatNoLongerMatchesTheFile)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(10));
    MakeView();
    // Channel 4 is removed from the file while the list still shows it. Renumber must refuse and
    // write nothing.
    Sql("DELETE FROM ChannelInfo WHERE ch_id = 4");  // behind the list's back
    const auto before = Table();
    m_pView->RouteCommand(ID_RENUMBER);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_EQ(Table(), before);
}

TEST_F(ChannelViewTest, CommandsDoNothingWithoutAFile)
{
    MakeView();
    // Without a file, each command still reports itself handled, but it shows no box or dialog and
    // marks nothing modified.
    for (int nId : {ID_EDIT_ADD, ID_EDIT_EDIT, ID_EDIT_DELETE, ID_RENUMBER})
        EXPECT_TRUE(m_pView->RouteCommand(nId)) << nId;
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    EXPECT_TRUE(m_ui.Dialogs().isEmpty());
    EXPECT_EQ(g_bModified, 0);
}

}  // namespace
