// The satellite and transponder screen: both lists against the file, Add /
// Edit / Delete of satellites and transponders through the context menu,
// the keys and the mouse, the cascades of a delete, the refusals, File Close.
#include "nit_view_fixture.h"

#include "editors/channels/edit_nit_dlg.h"
#include "editors/channels/edit_sat_dlg.h"
#include "editors/channels/velmora_view.h"

namespace {

// Texts the view's message boxes are expected to show; the tests compare them with the box texts
// the scripted UI recorded.
const QString kDeleteQuestion = QStringLiteral("Do you want to delete this item from DB?");
const QString kNoSatellite = QStringLiteral("Select the satellite in the list first.");

QString PositionOf(long long nPosition)
{
    return nPosition < 0 ? QString::asprintf("W%6.1f", -nPosition / 10.0)
                         : QString::asprintf("E%6.1f", nPosition / 10.0);
}

// Closing the file closes the connection, as the application's document does.
class ClosingDoc : public ChannelsTestDoc {
public:
    // Closing the file really closes the database here, so a File Close leaves g_db null.
    void DeleteContents() override { CloseDb(); }
    static void CloseDb()
    {
        sqlite3_close(g_db);
        g_db = nullptr;
    }
};

using NitViewTest = NitViewFixture;

// ------------------------------------------------------------- loading

TEST_F(NitViewTest, BothListsShowTheFileRowByRow)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    MakeView();
    EXPECT_EQ(m_pView->objectName(), "IDD_NIT_FORM");
    EXPECT_EQ(Sats().objectName(), "IDC_SAT_LIST");
    EXPECT_EQ(Tps().objectName(), "IDC_TP_LIST");
    // The satellite list keeps a width of 216; the transponder list takes the rest, 700 - 216 =
    // 484, and 600 - 216 = 384 after the resize.
    EXPECT_EQ(Sats().geometry(), QRect(0, 0, 216, 400));
    EXPECT_EQ(Tps().geometry(), QRect(216, 0, 484, 400));
    m_pView->resize(600, 300);
    EXPECT_EQ(Tps().geometry(), QRect(216, 0, 384, 300));

    const auto sats = Rows("SELECT SAT_ID, SAT_seq, Name, position FROM SATInfo ORDER BY SAT_seq");
    ASSERT_EQ(Sats().GetItemCount(), static_cast<int>(sats.size()));
    EXPECT_EQ(Tps().GetItemCount(), 0);  // until a satellite is clicked
    for (int r = 0; r < Sats().GetItemCount(); ++r) {
        const auto& sat = sats[r];
        EXPECT_EQ(Sats().GetItemData(r), std::stoi(sat[0])) << r;
        EXPECT_EQ(Sats().GetItemText(r, 0), Latin1(sat[1])) << r;
        EXPECT_EQ(Sats().GetItemText(r, 1), Latin1(sat[2])) << r;
        EXPECT_EQ(Sats().GetItemText(r, 2), PositionOf(std::stoll(sat[3]))) << r;

        // Each satellite is clicked in turn, and the transponder list must then hold exactly its
        // NITInfo rows in rowid order, the frequency shown divided by 1000.
        ClickSat(r);
        const auto tps = Rows("SELECT NIT_ID, frequency / 1000, symbol_rate, pol, fec FROM NITInfo "
                              "WHERE SAT_ID = " +
                              sat[0] + " ORDER BY rowid");
        ASSERT_EQ(Tps().GetItemCount(), static_cast<int>(tps.size())) << r;
        ASSERT_FALSE(tps.empty());
        for (int t = 0; t < Tps().GetItemCount(); ++t) {
            const auto& tp = tps[t];
            EXPECT_EQ(Tps().GetItemData(t), std::stoi(tp[0]));
            EXPECT_EQ(Tps().GetItemText(t, 0), Latin1(tp[1]));
            EXPECT_EQ(Tps().GetItemText(t, 1), Latin1(tp[2]));
            // Polarity 0 shows as Vertical, any other value as Horizontal.
            EXPECT_EQ(Tps().GetItemText(t, 2), tp[3] == "0" ? "Vertical" : "Horizontal");
            EXPECT_FALSE(Tps().GetItemText(t, 3).isEmpty());  // the sample uses codes 1..5
        }
    }
    // Loading the lists and clicking through them marks nothing modified.
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(NitViewTest, FileCloseEmptiesTheScreen)
{
    ClosingDoc doc;
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    MakeView(&doc);
    ClickSat(0);
    ASSERT_GT(Tps().GetItemCount(), 0);
    // RouteCommand returns true once the view handles the command.
    EXPECT_TRUE(m_pView->RouteCommand(ID_FILE_CLOSE));
    EXPECT_EQ(g_db, nullptr);
    EXPECT_EQ(Sats().GetItemCount(), 0);
    EXPECT_EQ(Tps().GetItemCount(), 0);
    EXPECT_EQ(Sats().GetColumnCount(), 3);  // the columns go in once
    EXPECT_EQ(Tps().GetColumnCount(), 4);
    // The document is local to this test, so the view that points at it must go before it leaves
    // scope.
    m_pView.reset();
}

// ------------------------------------------------- context menu, commands

TEST_F(NitViewTest, ContextMenuPicksTheListAndGraysWhatCannotRun)
{
    // Without a file: Add, Edit and Delete grayed, the list not taken.
    MakeView();
    // With 0 as the scripted answer the test looks only at the recorded items and at which list
    // the view took.
    m_ui.AnswerMenu(0);
    ContextMenu(Tps());
    ASSERT_EQ(m_ui.Menus().size(), 1u);
    std::vector<std::pair<QString, bool>> items;
    for (const auto& item : m_ui.Menus()[0])
        items.emplace_back(item.text, item.enabled);
    // The separator is recorded with empty text and enabled.
    const std::vector<std::pair<QString, bool>> grayed = {{"Add", false},
                                                          {"Edit\tSpace", false},
                                                          {"Delete\tDel", false},
                                                          {"", true},
                                                          {"Renumber", false}};
    EXPECT_EQ(items, grayed);
    EXPECT_EQ(m_pView->ContextList(), CNITView::kNoList);

    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    // Initialising the same view again after opening a file fills its lists.
    m_pView->OnInitialUpdate();
    m_ui.Clear();
    // The transponder list goes first, so the last recorded menu is the satellite list's, whose
    // items are checked below.
    for (auto [pList, nExpected] :
         {std::pair{&Tps(), CNITView::kTpList}, std::pair{&Sats(), CNITView::kSatelliteList}}) {
        m_ui.AnswerMenu(0);
        ContextMenu(*pList);
        EXPECT_EQ(m_pView->ContextList(), nExpected);
    }
    for (const auto& item : m_ui.Menus().back())
        EXPECT_EQ(item.enabled, item.id != ID_RENUMBER) << item.text.toStdString();
}

TEST_F(NitViewTest, AddBeforeAnyContextMenuAddsASatelliteEditAndDeleteDoNothing)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    MakeView();
    // A satellite is selected and clicked, yet with no context menu opened Edit and Delete still
    // do nothing.
    Sats().SetRowSelected(1, true);
    ClickSat(1);
    m_ui.OnModal(SatAnswer("Amos 4W", "4.0", CEditSatDlg::kWest));
    EXPECT_TRUE(m_pView->RouteCommand(ID_EDIT_ADD));
    EXPECT_TRUE(m_pView->RouteCommand(ID_EDIT_EDIT));
    EXPECT_TRUE(m_pView->RouteCommand(ID_EDIT_DELETE));
    // Only Add opened a dialog; the three commands are all reported handled.
    EXPECT_EQ(m_ui.Dialogs(), QStringList{"IDD_EDIT_SAT"});
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    const int nLast = Sats().GetItemCount() - 1;
    EXPECT_EQ(Sats().GetItemText(nLast, 1), "Amos 4W");
    // "4.0" west is stored as -40 tenths of a degree.
    EXPECT_EQ(Text("SELECT position FROM SATInfo WHERE Name = 'Amos 4W'"), "-40");
}

// ------------------------------------------------------------ satellites

TEST_F(NitViewTest, SatelliteAddEditAndTheirRows)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    MakeView();
    const int nCount = Sats().GetItemCount();
    // The new satellite is expected to get one more than the highest SAT_seq in the file.
    const long long nNextSeq = Scalar("SELECT max(SAT_seq) + 1 FROM SATInfo");

    // Add from the satellite list's context menu: a new last row.
    m_ui.AnswerMenu(ID_EDIT_ADD);
    m_ui.OnModal(SatAnswer("Intelsat 1W", "1.0", CEditSatDlg::kWest));
    ContextMenu(Sats());
    ASSERT_EQ(Sats().GetItemCount(), nCount + 1);
    // The new row is the last one, at index nCount, and its item data is the new SAT_ID.
    const int nNewId = Sats().GetItemData(nCount);
    EXPECT_EQ(Sats().GetItemText(nCount, 0), QString::number(nNextSeq));
    EXPECT_EQ(Sats().GetItemText(nCount, 1), "Intelsat 1W");
    EXPECT_EQ(Sats().GetItemText(nCount, 2), "W   1.0");
    EXPECT_EQ(Text("SELECT Name FROM SATInfo WHERE SAT_ID = " + std::to_string(nNewId)),
              "Intelsat 1W");
    EXPECT_EQ(g_bModified, 1);

    // Edit by a double click, by Space and by the menu: the row's texts
    // follow, its number and id stay.
    struct Way {
        const char* what;
        std::function<void()> act;
    };
    const Way ways[] = {
            {"double click", [&] { DoubleClick(Sats(), 2); }},
            {"Space", [&] { Key(Sats(), 2, Qt::Key_Space); }},
            {"menu Edit",
             [&] {
                 SelectRow(Sats(), 2);
                 m_ui.AnswerMenu(ID_EDIT_EDIT);
                 ContextMenu(Sats());
             }},
    };
    // The counter makes each edit distinct: the first way writes "Renamed 1" at "1.5" east, shown
    // as "E   1.5".
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        g_bModified = 0;
        const int nId = Sats().GetItemData(2);
        const QString strSeq = Sats().GetItemText(2, 0);
        const QString strName = QStringLiteral("Renamed %1").arg(++n);
        // Before answering, the callback checks that the dialog was opened for the row's
        // satellite.
        m_ui.OnModal([&](QDialog& dlg) {
            EXPECT_EQ(dynamic_cast<CEditSatDlg&>(dlg).SatelliteId(), nId);
            SatAnswer(strName, QString::number(n) + ".5", CEditSatDlg::kEast)(dlg);
        });
        way.act();
        // No scripted dialog answer may be left over, which shows the way actually opened the
        // dialog.
        EXPECT_EQ(m_ui.Pending(), 0u);
        EXPECT_EQ(Sats().GetItemData(2), nId);
        EXPECT_EQ(Sats().GetItemText(2, 0), strSeq);
        EXPECT_EQ(Sats().GetItemText(2, 1), strName);
        EXPECT_EQ(Sats().GetItemText(2, 2), QString::asprintf("E%6.1f", n + 0.5));
        EXPECT_EQ(Latin1(Text("SELECT Name FROM SATInfo WHERE SAT_ID = " + std::to_string(nId))),
                  strName);
        EXPECT_EQ(g_bModified, 1);
    }

    // Cancel writes nothing and leaves the row.
    g_bModified = 0;
    const auto before = Table("SATInfo");
    m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
    DoubleClick(Sats(), 2);
    EXPECT_EQ(Table("SATInfo"), before);
    // The name stays the one the last of the three ways wrote.
    EXPECT_EQ(Sats().GetItemText(2, 1), "Renamed 3");
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(NitViewTest, DeletingSatellitesTakesTheirTranspondersLnbRowsAndChannelsAlong)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(60));
    MakeView();
    // Two satellites with LNB rows and channels.
    const int nRowA = RowOf(Sats(), 1);
    const int nRowB = RowOf(Sats(), 2);
    for (int nSatId : {1, 2}) {
        const std::string strWhere = " WHERE SAT_ID = " + std::to_string(nSatId);
        ASSERT_GT(Scalar("SELECT count(*) FROM NITInfo" + strWhere), 0);
        ASSERT_GT(Scalar("SELECT count(*) FROM LNBInfo" + strWhere), 0);
        ASSERT_GT(Scalar("SELECT count(*) FROM ChannelInfo" + strWhere), 0);
    }
    // The other satellites' channels are kept to prove the delete touches no channel outside 1 and
    // 2.
    const auto keptChannels =
            Rows("SELECT ch_id FROM ChannelInfo WHERE sat_id NOT IN (1, 2) ORDER BY ch_id");
    // The click selects satellite 1 and shows its transponders; satellite 2 is then added to the
    // selection, and Key with -1 keeps both.
    ClickSat(nRowA);
    ASSERT_GT(Tps().GetItemCount(), 0);
    Sats().SetRowSelected(nRowB, true);

    // No keeps everything.
    const auto before = Table("SATInfo");
    // The first answer is No; the same delete is then repeated with Yes.
    m_ui.AnswerBox(IDNO);
    Key(Sats(), -1, Qt::Key_Delete);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(Table("SATInfo"), before);

    m_ui.Clear();
    m_ui.AnswerBox(IDYES);
    Key(Sats(), -1, Qt::Key_Delete);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(m_ui.Boxes()[0].icon, framework::MbIcon::Question);
    EXPECT_EQ(RowOf(Sats(), 1), -1);
    EXPECT_EQ(RowOf(Sats(), 2), -1);
    ExpectSatListMatchesTheFile();
    for (const char* pszTable : {"SATInfo", "NITInfo", "LNBInfo", "ChannelInfo"}) {
        EXPECT_EQ(
                Scalar(std::string("SELECT count(*) FROM ") + pszTable + " WHERE SAT_ID IN (1, 2)"),
                0)
                << pszTable;
    }
    // No favourite entry may be left pointing at a channel that is gone.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID NOT IN "
                     "(SELECT ch_id FROM ChannelInfo)"),
              0);
    EXPECT_EQ(Rows("SELECT ch_id FROM ChannelInfo WHERE sat_id NOT IN (1, 2) ORDER BY ch_id"),
              keptChannels);
    // The shown transponders were the deleted satellite's.
    EXPECT_EQ(Tps().GetItemCount(), 0);
    EXPECT_EQ(g_bModified, 1);

    // The channel screen no longer lists their channels.
    CVelmoraView channels(&m_doc);
    channels.OnInitialUpdate();
    std::vector<std::vector<std::string>> listed;
    for (int r = 0; r < channels.ListCtrl()->GetItemCount(); ++r)
        listed.push_back({std::to_string(channels.ListCtrl()->GetItemData(r))});
    // Sorted by numeric id and held as one-column rows, the list compares directly with the Rows
    // result.
    std::sort(listed.begin(), listed.end(),
              [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
    EXPECT_EQ(listed, Rows("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 AND sat_id NOT IN "
                           "(1, 2) ORDER BY ch_id"));
}

// ---------------------------------------------------------- transponders

TEST_F(NitViewTest, TransponderAddEditAndDelete)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(60));
    MakeView();
    // The transponders of the satellite whose SAT_ID is 3.
    const int nSatRow = RowOf(Sats(), 3);
    ClickSat(nSatRow);
    const int nCount = Tps().GetItemCount();

    // Add from the transponder list's menu: to the clicked satellite.
    m_ui.AnswerMenu(ID_EDIT_ADD);
    m_ui.OnModal([](QDialog& dlg) {
        // Add opens the transponder dialog with id 0.
        EXPECT_EQ(dynamic_cast<CEditNitDlg&>(dlg).TpId(), 0);
        // Polarity 1 shows as Horizontal; FEC index 2 shows as "3/4" and is stored as fec 3, and
        // the frequency 12188 is stored multiplied by 1000.
        TpAnswer("12188", "27500", 1, 2)(dlg);
    });
    ContextMenu(Tps());
    ASSERT_EQ(Tps().GetItemCount(), nCount + 1);
    const int nNitId = Tps().GetItemData(nCount);
    EXPECT_EQ(Tps().GetItemText(nCount, 0), "12188");
    EXPECT_EQ(Tps().GetItemText(nCount, 1), "27500");
    EXPECT_EQ(Tps().GetItemText(nCount, 2), "Horizontal");
    EXPECT_EQ(Tps().GetItemText(nCount, 3), "3/4");
    EXPECT_EQ(Text("SELECT SAT_ID || '/' || frequency || '/' || fec || '/' || pol FROM NITInfo "
                   "WHERE NIT_ID = " +
                   std::to_string(nNitId)),
              "3/12188000/3/1");
    EXPECT_EQ(g_bModified, 1);

    // Edit with Space: the row follows the file.
    m_ui.OnModal(TpAnswer("12189", "29900", 0, 4));
    // Polarity 0 shows Vertical and FEC index 4 shows "7/8", while the row keeps its NIT_ID.
    Key(Tps(), nCount, Qt::Key_Space);
    EXPECT_EQ(Tps().GetItemText(nCount, 0), "12189");
    EXPECT_EQ(Tps().GetItemText(nCount, 1), "29900");
    EXPECT_EQ(Tps().GetItemText(nCount, 2), "Vertical");
    EXPECT_EQ(Tps().GetItemText(nCount, 3), "7/8");
    EXPECT_EQ(Tps().GetItemData(nCount), nNitId);

    // With another satellite selected than the one shown, a new
    // transponder goes to the selected one, and the list shows it.
    SelectRow(Sats(), RowOf(Sats(), 5));
    m_ui.AnswerMenu(ID_EDIT_ADD);
    m_ui.OnModal(TpAnswer("11000", "22000", 0, 0));
    ContextMenu(Tps());
    const auto tpsOf5 = Rows("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = 5 ORDER BY rowid");
    ASSERT_EQ(Tps().GetItemCount(), static_cast<int>(tpsOf5.size()));
    for (int t = 0; t < Tps().GetItemCount(); ++t)
        EXPECT_EQ(Tps().GetItemData(t), std::stoi(tpsOf5[t][0]));

    // Delete from the menu: the transponder and its channels go, LNB rows
    // that name it stay.
    ClickSat(RowOf(Sats(), 2));
    // The lowest transponder that satellite 2's LNB rows name, so the delete covers a transponder
    // with both channels and LNB rows.
    const int nLnbTp = std::stoi(Text("SELECT min(tp_nit_id) FROM LNBInfo WHERE SAT_ID = 2"));
    const std::string strWhere = " WHERE nit_id = " + std::to_string(nLnbTp);
    ASSERT_GT(Scalar("SELECT count(*) FROM ChannelInfo" + strWhere), 0);
    const long long nLnbRows =
            Scalar("SELECT count(*) FROM LNBInfo WHERE tp_nit_id = " + std::to_string(nLnbTp));
    SelectRow(Tps(), RowOf(Tps(), nLnbTp));
    m_ui.AnswerMenu(ID_EDIT_DELETE);
    m_ui.AnswerBox(IDYES);
    ContextMenu(Tps());
    EXPECT_EQ(RowOf(Tps(), nLnbTp), -1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo" + strWhere), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo" + strWhere), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo WHERE tp_nit_id = " + std::to_string(nLnbTp)),
              nLnbRows);
    // Deleting a transponder leaves the satellite list as it is.
    EXPECT_EQ(Sats().GetItemCount(), static_cast<int>(Scalar("SELECT count(*) FROM SATInfo")));
    EXPECT_EQ(m_ui.Unscripted(), 0);
}

TEST_F(NitViewTest, NoTransponderIsAddedWithoutASatellite)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    MakeView();
    // After the click the selection is cleared, so a transponder list is shown with no satellite
    // selected.
    ClickSat(0);
    Sats().clearSelection();
    const auto before = Table("NITInfo");
    m_ui.AnswerMenu(ID_EDIT_ADD);
    ContextMenu(Tps());
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kNoSatellite});
    EXPECT_TRUE(m_ui.Dialogs().isEmpty());
    // The Add command and the menu bar's Add act on the same list.
    m_ui.Clear();
    // The context list stays the transponder list after the menu, so the command gives the same
    // refusal.
    m_pView->RouteCommand(ID_EDIT_ADD);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kNoSatellite});
    EXPECT_EQ(Table("NITInfo"), before);
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(NitViewTest, AFailedDeleteDeletesNoneOfTheSelectedRecords)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(60));
    MakeView();
    struct Case {
        int list;
        int failing;  // row whose record cannot be deleted
        const char* table;
        const char* key;
    };
    // Each case selects rows 0 to 2 of one list, and the trigger makes row 2's record refuse its
    // delete.
    for (const Case& c : {Case{CNITView::kTpList, 2, "NITInfo", "NIT_ID"},
                          Case{CNITView::kSatelliteList, 2, "SATInfo", "SAT_ID"}}) {
        SCOPED_TRACE(c.table);
        // Clicking satellite 1 each time fills the transponder list and puts the selection back
        // after the previous case.
        ClickSat(RowOf(Sats(), 1));
        CRecordListCtrl& list = c.list == CNITView::kTpList ? Tps() : Sats();
        ASSERT_GT(list.GetItemCount(), 2);
        const int nFailing = list.GetItemData(c.failing);
        // The trigger aborts the DELETE of that one record, so the failure comes from the database
        // while the earlier rows delete fine.
        Sql(std::string("CREATE TRIGGER refuse_delete BEFORE DELETE ON ") + c.table + " WHEN OLD." +
            c.key + " = " + std::to_string(nFailing) +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        std::vector<int> shown;
        for (int r = 0; r < list.GetItemCount(); ++r)
            shown.push_back(list.GetItemData(r));
        const auto nit = Table("NITInfo");
        const auto channels = Table("ChannelInfo");
        const auto lnbs = Table("LNBInfo");
        const auto sats = Table("SATInfo");
        g_bModified = 0;
        m_ui.Clear();
        list.clearSelection();
        for (int r = 0; r <= c.failing; ++r)
            list.SetRowSelected(r, true);
        m_ui.AnswerBox(IDYES);
        Key(list, -1, Qt::Key_Delete);

        // First the question, then the failure message.
        EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kDeleteQuestion, "Delete process is failed"}));
        std::vector<int> after;
        for (int r = 0; r < list.GetItemCount(); ++r)
            after.push_back(list.GetItemData(r));
        EXPECT_EQ(after, shown);
        EXPECT_EQ(Table("SATInfo"), sats);
        EXPECT_EQ(Table("NITInfo"), nit);
        EXPECT_EQ(Table("ChannelInfo"), channels);
        EXPECT_EQ(Table("LNBInfo"), lnbs);
        EXPECT_EQ(g_bModified, 0);
        // Autocommit back at 1 shows no transaction was left open after the rollback.
        EXPECT_EQ(sqlite3_get_autocommit(g_db), 1);
        // Both cases create a trigger of the same name, so it must go before the next CREATE
        // TRIGGER.
        Sql("DROP TRIGGER refuse_delete");
    }
}

}  // namespace
