// Edit Undo and Redo in the whole program: each kind of change taken back
// and made again, checked in the file after File Save; the modified flag on
// the way back to the saved state; the history ending at Save As, open and
// close.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "editors/channels/nit_view.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "editors/lnb_fav_options/fav_list_view.h"
#include "editors/lnb_fav_options/lnb_view.h"
#include "res/resource_ids.h"
#include "shell/menu_bar.h"
#include "shell/splitter_view.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace {

// Every table of a file, rowid first and in rowid order, as one text.
std::string DumpFile(const QString& path)
{
    // Dumps every table in name order, each row as its rowid and all its columns in rowid order,
    // so two dumps compare equal only when the file's content matches table by table, row by row.
    // Each value is written as its SQLite type code, a colon, its bytes and a bar.
    sqlite3* pDb = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.toLocal8Bit().constData(), &pDb, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(pDb);
        // A fixed marker instead of an empty text, so a file that cannot be read does not look
        // like a file with no tables.
        return "<cannot open>";
    }
    sqlite3_stmt* pTables = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &pTables, nullptr);
    while (sqlite3_step(pTables) == SQLITE_ROW) {
        const std::string strTable = reinterpret_cast<const char*>(sqlite3_column_text(pTables, 0));
        out += "[" + strTable + "]\n";
        sqlite3_stmt* pRows = nullptr;
        // The table name is quoted, so names that need quoting still work; the explicit rowid
        // column makes a row that moved to another rowid show as a change.
        sqlite3_prepare_v2(pDb,
                           ("SELECT rowid, * FROM \"" + strTable + "\" ORDER BY rowid").c_str(), -1,
                           &pRows, nullptr);
        while (pRows && sqlite3_step(pRows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(pRows); ++i) {
                // The value is taken as bytes with an explicit length, so blobs with zero bytes in
                // them are kept whole; a null pointer becomes an empty string.
                const void* p = sqlite3_column_blob(pRows, i);
                out += std::to_string(sqlite3_column_type(pRows, i)) + ":" +
                       std::string(static_cast<const char*>(p ? p : ""),
                                   static_cast<size_t>(sqlite3_column_bytes(pRows, i))) +
                       "|";
            }
            out += "\n";
        }
        sqlite3_finalize(pRows);
    }
    sqlite3_finalize(pTables);
    sqlite3_close(pDb);
    return out;
}

// Returns the first column of the first row as a number, or -1 when the file cannot be opened, the
// statement does not prepare or no row comes back.
long long CountIn(const QString& path, const char* pszSql)
{
    sqlite3* pDb = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(path.toLocal8Bit().constData(), &pDb, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, pszSql, -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW)
            n = sqlite3_column_int64(pStmt, 0);
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return n;
}

// Looks a widget up by object name among all descendants, not only direct children; null when
// there is none.
template <class T>
T* Child(QWidget& parent, const char* pszName)
{
    return parent.findChild<T*>(QString::fromLatin1(pszName));
}

// The assertion returns only from this helper, not from the test; callers rely on a later
// fatal-failure check to stop.
void SetText(QWidget& dialog, const char* pszName, const QString& strText)
{
    auto* pEdit = Child<QLineEdit>(dialog, pszName);
    ASSERT_NE(pEdit, nullptr) << pszName;
    pEdit->setText(strText);
}

void Click(QWidget& dialog, const char* pszName)
{
    auto* pButton = Child<QAbstractButton>(dialog, pszName);
    ASSERT_NE(pButton, nullptr) << pszName;
    pButton->click();
}

// The Select NIT dialog answered: a satellite and one of its transponders.
std::function<void(QDialog&)> PickNit(int nSatId, int nNitId)
{
    // Items are matched by the id stored under Qt::UserRole, not by row; if no item carries the
    // id, the list's current row is left as it was.
    return [nSatId, nNitId](QDialog& dialog) {
        auto select = [&dialog](const char* pszList, int nId) {
            auto* pList = Child<QListWidget>(dialog, pszList);
            for (int i = 0; pList && i < pList->count(); ++i)
                if (pList->item(i)->data(Qt::UserRole).toInt() == nId)
                    pList->setCurrentRow(i);
        };
        select("IDC_SELNIT_SATELLITE_LIST", nSatId);
        select("IDC_SELNIT_TP_LIST", nNitId);
        Click(dialog, "IDOK");
    };
}

class UndoRedoTest : public ShellTest {
public:
    // Every test starts with the sample file opened through the File Open command, as a user
    // would, so the undo history begins empty.
    void SetUp() override
    {
        ShellTest::SetUp();
        m_file = MakeDb("undo.dat", SampleTarget::Veyra400);
        Start();
        Open(m_file);
    }

    void Open(const QString& path)
    {
        // The file dialog answer has to be queued before the command, because the dialog runs
        // inside the command's call.
        m_ui.AnswerFileDialog(path);
        Frame()->RouteCommand(ID_FILE_OPEN);
        ASSERT_NE(g_db, nullptr);
    }

    // Null when the frame is showing another screen; the pane getters below then return null as
    // well.
    CSplitterView* ChannelScreen() const { return qobject_cast<CSplitterView*>(Frame()->Screen()); }
    CVelmoraView* Channels() const
    {
        return ChannelScreen() ? qobject_cast<CVelmoraView*>(ChannelScreen()->Pane(0)) : nullptr;
    }
    CFavListView* FavList() const
    {
        return ChannelScreen() ? qobject_cast<CFavListView*>(ChannelScreen()->Pane(1)) : nullptr;
    }
    CFavGrpView* FavGroups() const
    {
        return ChannelScreen() ? qobject_cast<CFavGrpView*>(ChannelScreen()->Pane(2)) : nullptr;
    }

    // Selects the channel rows of these ids (and no other).
    void SelectChannels(std::initializer_list<int> ids)
    {
        // All rows are cleared first, so earlier selections never leak in; ids with no row select
        // nothing.
        CRecordListCtrl* pList = Channels()->ListCtrl();
        for (int r = 0; r < pList->GetItemCount(); ++r)
            pList->SetRowSelected(r, false);
        for (int nId : ids)
            for (int r = 0; r < pList->GetItemCount(); ++r)
                if (pList->GetItemData(r) == nId)
                    pList->SetRowSelected(r, true);
    }

    void SelectGroup(int nGroupId)
    {
        QTreeWidget* pTree = FavGroups()->TreeCtrl();
        // The iterator walks nested items too; if several carry the id, the last one stays
        // current.
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == nGroupId)
                pTree->setCurrentItem(*it);
    }

    // Asks the same command state the menus use, so this reflects what a user could click.
    bool Enabled(int nId) const { return Frame()->QueryCommand(nId).IsEnabled(); }

    void Save() { ASSERT_TRUE(Frame()->RouteCommand(ID_FILE_SAVE)); }
    UiScript& Ui() { return m_ui; }
    CMainFrame* MainFrame() const { return Frame(); }

    QString m_file;
};

// Each one a user's change as the screens make it (boxes and dialogs
// answered the way the user would).
struct ActionCase {
    const char* pszName;
    std::function<void(UndoRedoTest&)> act;
};

// Runs the one test below once for each entry of kActions.
class UndoRedoActions : public UndoRedoTest, public ::testing::WithParamInterface<ActionCase> {};

const ActionCase kActions[] = {
        {"ChannelEdit",
         [](UndoRedoTest& t) {
             auto& a = t;
             a.SelectChannels({9});
             // The handler is queued before OnEdit because the edit dialog is modal and runs
             // inside that call.
             a.Ui().OnModal([](QDialog& dlg) {
                 Child<QLineEdit>(dlg, "IDC_EDITCH_NAME")->setText(QStringLiteral("Caf\u00e9 9"));
                 Child<QPushButton>(dlg, "IDOK")->click();
             });
             a.Channels()->OnEdit();
         }},
        {"ChannelAdd",
         [](UndoRedoTest& t) {
             t.Ui().OnModal([&t](QDialog& dlg) {
                 SetText(dlg, "IDC_EDITCH_NAME", QStringLiteral("Late Night"));
                 SetText(dlg, "IDC_EDITCH_SERVICE_ID", QStringLiteral("77"));
                 SetText(dlg, "IDC_EDITCH_VPID", QStringLiteral("1"));
                 SetText(dlg, "IDC_EDITCH_APID", QStringLiteral("2"));
                 SetText(dlg, "IDC_EDITCH_PCR_PID", QStringLiteral("3"));
                 SetText(dlg, "IDC_EDITCH_PMT_PID", QStringLiteral("4"));
                 SetText(dlg, "IDC_EDITCH_PROVIDER", QStringLiteral("ARD"));
                 // A second handler queued from inside the first, for the Select NIT dialog that
                 // the NIT info button opens while the edit dialog is still up.
                 t.Ui().OnModal(PickNit(1, 2));
                 Click(dlg, "IDC_EDITCH_NIT_INFO");
                 Click(dlg, "IDOK");
             });
             t.Channels()->OnAdd();
         }},
        {"ChannelDelete",
         [](UndoRedoTest& t) {
             auto& a = t;
             a.SelectChannels({1, 9, 19, 24});  // favourites, schedules and scrambling
             // Answers Yes to the confirmation box that the delete raises.
             a.Ui().AnswerBox(IDYES);
             a.Channels()->OnDelete();
         }},
        {"Renumber",
         [](UndoRedoTest& t) {
             auto& a = t;
             // Sorted by name, then numbered in that order.
             QHeaderView* pHeader = a.Channels()->ListCtrl()->header();
             // A point five pixels into the second header section, at half the header's height, so
             // the click lands on that column's header.
             const QPoint pt(pHeader->sectionViewportPosition(1) + 5, pHeader->height() / 2);
             QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, pt);
             a.Channels()->OnRenumber();
         }},
        {"FavouriteDrop",
         [](UndoRedoTest& t) {
             auto& a = t;
             // Three channels that group 2 does not hold yet.
             std::vector<int> ids;
             sqlite3_stmt* pStmt = nullptr;
             // Reads the open document through g_db, so the ids reflect the state just before the
             // drop.
             sqlite3_prepare_v2(g_db,
                                "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 AND ch_id NOT "
                                "IN (SELECT CH_ID FROM FAVListInfo WHERE FAVGRP_ID = 2) LIMIT 3",
                                -1, &pStmt, nullptr);
             while (sqlite3_step(pStmt) == SQLITE_ROW)
                 ids.push_back(sqlite3_column_int(pStmt, 0));
             sqlite3_finalize(pStmt);
             // Three ids are required before indexing them below.
             ASSERT_EQ(ids.size(), 3u);
             a.SelectChannels({ids[0], ids[1], ids[2]});
             ASSERT_TRUE(a.Channels()->DropOnGroup(2));
         }},
        {"GroupAdd", [](UndoRedoTest& t) { t.FavGroups()->OnAdd(); }},
        {"GroupRename",
         [](UndoRedoTest& t) {
             // The label edited in place, ended with Return.
             t.SelectGroup(2);
             // Starts editing the group's label in place; the inline editor is found by its object
             // name.
             t.FavGroups()->OnEdit();
             auto* pEditor = t.FavGroups()->TreeCtrl()->findChild<QLineEdit*>(
                     QStringLiteral("IDC_FAVGRP_LABEL_EDIT"));
             ASSERT_NE(pEditor, nullptr);
             pEditor->setText(QStringLiteral("Renamed"));
             QTest::keyClick(pEditor, Qt::Key_Return);
             // The editor hands its text over in a queued call.
             QCoreApplication::processEvents();
         }},
        {"GroupDelete",
         [](UndoRedoTest& t) {
             auto& a = t;
             a.SelectGroup(1);
             a.Ui().AnswerBox(IDYES);
             a.FavGroups()->OnDelete();
         }},
        {"SatelliteDelete",
         [](UndoRedoTest& t) {
             auto& a = t;
             // View 1 is the NIT screen; the cast fails and the test stops if another screen
             // shows.
             a.MainFrame()->SwitchView(1);
             auto* pNit = qobject_cast<CNITView*>(a.MainFrame()->Screen());
             ASSERT_NE(pNit, nullptr);
             // Row 1, the second satellite, is selected and given the keyboard so the Delete key
             // acts on it.
             pNit->SatList()->SetRowSelected(1, true);
             pNit->SatList()->setFocus();
             a.Ui().AnswerBox(IDYES);
             QTest::keyClick(pNit->SatList(), Qt::Key_Delete);
         }},
        {"TransponderEdit",
         [](UndoRedoTest& t) {
             t.MainFrame()->SwitchView(1);
             auto* pNit = qobject_cast<CNITView*>(t.MainFrame()->Screen());
             ASSERT_NE(pNit, nullptr);
             // The first satellite clicked shows its transponders.
             CRecordListCtrl* pSats = pNit->SatList();
             QTest::mouseClick(pSats->viewport(), Qt::LeftButton, {},
                               pSats->GetRowRect(0).center());
             CRecordListCtrl* pTps = pNit->TpList();
             ASSERT_GT(pTps->GetItemCount(), 0);
             pTps->SetRowSelected(0, true);
             // Sets the current index without changing the selection, so the Space key below acts
             // on row 0.
             pTps->selectionModel()->setCurrentIndex(pTps->model()->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
             t.Ui().OnModal([](QDialog& dlg) {
                 SetText(dlg, "IDC_EDITNIT_FREQ", QStringLiteral("11111"));
                 Click(dlg, "IDOK");
             });
             // The key is expected to open the edit dialog that the handler queued above answers.
             QTest::keyClick(pTps, Qt::Key_Space);
         }},
        {"Options",
         [](UndoRedoTest& t) {
             // Default writes the first row's values, OK writes them again:
             // two writes without a transaction, one action.
             t.Ui().OnModal([](QDialog& dlg) {
                 Click(dlg, "IDC_MMS_DEFAULT");
                 Click(dlg, "IDC_MMS_OK");
             });
             t.MainFrame()->MenuBar()->OnSetting();
         }},
        {"LnbSave",
         [](UndoRedoTest& t) {
             auto& a = t;
             // View 2 is the LNB screen; connection 1 is chosen before saving it.
             a.MainFrame()->SwitchView(2);
             auto* pLnb = qobject_cast<CLNBView*>(a.MainFrame()->Screen());
             ASSERT_NE(pLnb, nullptr);
             pLnb->OnConnection(1);
             pLnb->OnSave();
         }},
};

TEST_P(UndoRedoActions, UndoTakesTheChangeBackAndRedoMakesItAgain)
{
    // Saving first makes the file on disk the baseline that the dumps compare against.
    Save();
    const std::string strBefore = DumpFile(m_file);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));

    GetParam().act(*this);
    // Fatal failures inside the action only return from the lambda or its helpers, so the test
    // stops here instead of going on with a half-made change.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    Save();
    const std::string strAfter = DumpFile(m_file);
    // Fails when the action changed nothing, since undo and redo would then be checked against
    // identical files.
    ASSERT_NE(strAfter, strBefore);

    ASSERT_TRUE(Frame()->RouteCommand(ID_EDIT_UNDO));
    EXPECT_EQ(g_bModified, 1);  // away from the state just saved
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    Save();
    // Undo must give back exactly the earlier file, rowids included.
    EXPECT_EQ(DumpFile(m_file), strBefore);

    ASSERT_TRUE(Frame()->RouteCommand(ID_EDIT_REDO));
    EXPECT_EQ(g_bModified, 1);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Save();
    EXPECT_EQ(DumpFile(m_file), strAfter);
    // Every box and dialog that came up must have been answered by the script.
    EXPECT_EQ(m_ui.Unscripted(), 0);
}

// Names each instance after its action, for example ChannelDelete.
INSTANTIATE_TEST_SUITE_P(Actions, UndoRedoActions, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(UndoRedoTest, RenumberUndoneRestoresEveryNumberFavouriteAndSchedule)
{
    const std::string strOpened = DumpFile(m_file);
    QHeaderView* pHeader = Channels()->ListCtrl()->header();
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {},
                      QPoint(pHeader->sectionViewportPosition(1) + 5, pHeader->height() / 2));
    Channels()->OnRenumber();
    Frame()->RouteCommand(ID_EDIT_UNDO);
    // Undone back to the opened state: nothing left to save.
    EXPECT_EQ(g_bModified, 0);
    Save();
    EXPECT_EQ(DumpFile(m_file), strOpened);
    // Renumbering touches rows in favourites and schedules too; these checks make sure they are
    // not left empty.
    EXPECT_GT(CountIn(m_file, "SELECT count(*) FROM FAVListInfo"), 0);
    EXPECT_GT(CountIn(m_file, "SELECT count(*) FROM ScheduleInfo"), 0);
    // The channel list shows the file's order again.
    EXPECT_EQ(Channels()->ListCtrl()->GetItemCount(),
              CountIn(m_file, "SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"));
}

// The list starts at 20 rows: deleting channel 5 gives 19, which is saved; deleting channel 6
// gives 18. The flag then follows the position: undo to 19 is the saved state (0), undo to 20 is
// not (1), redo to 19 is 0 again, redo to 18 is 1.
TEST_F(UndoRedoTest, ModifiedFlagFollowsTheWayToTheSavedState)
{
    SelectChannels({5});
    m_ui.AnswerBox(IDYES);
    Channels()->OnDelete();
    // A key on the window starts the next action.
    QTest::keyClick(Frame(), Qt::Key_Shift);
    Save();
    SelectChannels({6});
    m_ui.AnswerBox(IDYES);
    Channels()->OnDelete();
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(Channels()->ListCtrl()->GetItemCount(), 18);

    Frame()->RouteCommand(ID_EDIT_UNDO);  // back to the saved state
    EXPECT_EQ(g_bModified, 0);
    // The list shows what the file holds now.
    EXPECT_EQ(Channels()->ListCtrl()->GetItemCount(), 19);
    // The document's own modified state must agree with the global flag.
    EXPECT_FALSE(Doc()->IsModified());
    Frame()->RouteCommand(ID_EDIT_UNDO);  // before it
    EXPECT_EQ(g_bModified, 1);
    Frame()->RouteCommand(ID_EDIT_REDO);
    EXPECT_EQ(g_bModified, 0);
    Frame()->RouteCommand(ID_EDIT_REDO);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    // Two steps: the first undo took back channel 6 only.
    Frame()->RouteCommand(ID_EDIT_UNDO);
    Save();
    // After the last undo channel 6 is back and channel 5 is still deleted, so exactly one of the
    // two ids is found.
    EXPECT_EQ(CountIn(m_file, "SELECT count(*) FROM ChannelInfo WHERE ch_id IN (5, 6)"), 1);
}

TEST_F(UndoRedoTest, HistoryEndsAtSaveAsOpenAndClose)
{
    // The Shift key ends the previous action, so each call adds a group as a step of its own.
    auto change = [this] {
        QTest::keyClick(Frame(), Qt::Key_Shift);
        FavGroups()->OnAdd();
        ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
    };
    change();
    m_ui.AnswerFileDialog(Path("other.dat"));
    Frame()->RouteCommand(ID_FILE_SAVE_AS);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

    change();
    // No to the save prompt, so opening the file again discards the unsaved group.
    m_ui.AnswerBox(IDNO);  // the save prompt
    Open(m_file);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

    change();
    m_ui.AnswerBox(IDNO);
    Frame()->RouteCommand(ID_FILE_CLOSE);
    // Closing leaves no open database, and neither undo nor redo may stay enabled.
    EXPECT_EQ(g_db, nullptr);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_EQ(m_ui.Unscripted(), 0);
}

}  // namespace
