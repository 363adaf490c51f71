// The main window: layout, menus, toolbar, navigation bar and screen
// switching.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "editors/channels/nit_view.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "editors/lnb_fav_options/lnb_view.h"
#include "res/resource_ids.h"
#include "shell/menu_bar.h"
#include "shell/splitter_view.h"
#include "test_waits.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <sqlite3.h>

namespace {

// The box text the program shows when LNB Edit or Setting is pressed with no database open; the
// test without a database expects it once for each of the two clicks.
const QString kNoDb = QStringLiteral("It has no DB. First open your DB!");

// Gives each action's text as Qt stores it, ampersand and tab-separated shortcut included, and "-"
// for a separator, so a whole menu or toolbar compares with one string list, order and separators
// included.
QStringList ActionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Finds a navigation button by object name among the children of the frame's navigation bar; a
// name that no button has gives null, which the callers assert against.
QToolButton* NavButton(CMainFrame* frame, const char* name)
{
    return frame->MenuBar()->findChild<QToolButton*>(QString::fromLatin1(name));
}

// Widths are only read after the window is shown and exposed; before that the layout has not yet
// given the panes their sizes, so the 98, 650 and 120 checks would not hold.
TEST_F(ShellTest, LayoutOfTheWindow)
{
    Start();
    Frame()->resize(1200, 800);
    Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame(), kEventWaitMs));

    EXPECT_EQ(Frame()->MenuBar()->width(), 98);
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Pane(0)->width(), 650);
    EXPECT_EQ(screen->Pane(1)->width(), 120);
    // The inner splitter's border lies outside the screen, also after a resize.
    Frame()->resize(1300, 900);
    // The splitter must stick out 2 pixels past every edge of the screen, so its rectangle is the
    // screen's grown by 4: a 1000 by 700 screen gives QRect(-2, -2, 1004, 704).
    const auto outside = [&] {
        return screen->Splitter()->geometry() ==
               QRect(-2, -2, screen->width() + 4, screen->height() + 4);
    };
    // The resize reaches the layout through events, so this waits until both the frame's new width
    // and the splitter's place hold at once instead of reading them straight away.
    EXPECT_TRUE(
            QTest::qWaitFor([&] { return Frame()->width() == 1300 && outside(); }, kEventWaitMs))
            << Frame()->width() << " wide, splitter at " << screen->Splitter()->geometry().x()
            << "," << screen->Splitter()->geometry().y();
    EXPECT_EQ(Frame()->MenuBar()->width(), 98);

    // The three status bar panes are found by object name; the first two are 80 pixels wide and
    // the third 50.
    for (int pane = 1; pane <= 3; ++pane) {
        auto* label =
                Frame()->statusBar()->findChild<QLabel*>(QStringLiteral("statusPane%1").arg(pane));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->width(), pane == 3 ? 50 : 80);
    }

    EXPECT_EQ(ActionTexts(Frame()->ToolBar()->actions()),
              (QStringList{"&New\tCtrl+N", "&Open\tCtrl+O", "&Save\tCtrl+S", "-",
                           "DB &Upload from Target", "DB &Download to Target", "Renumber", "-",
                           "&About Velmora"}));
    // CommandAction maps a command id to its QAction; the Download action's name, status tip and
    // tool tip are checked here, the Upload and Serial Setting ones more briefly below.
    QAction* download = Frame()->CommandAction(ID_DB_DOWNLOAD);
    EXPECT_EQ(download->objectName(), QStringLiteral("ID_DB_DOWNLOAD"));
    EXPECT_EQ(download->statusTip(), QStringLiteral("Transfer DB file to Settop"));
    EXPECT_EQ(download->toolTip(), QStringLiteral("Download"));
    EXPECT_EQ(Frame()->CommandAction(ID_DB_UPLOAD)->toolTip(), QStringLiteral("Upload"));
    EXPECT_EQ(Frame()->CommandAction(ID_SERIAL_SETTING)->statusTip(),
              QStringLiteral("Set Serial Port for DB Transfer"));
    EXPECT_FALSE(Frame()->CommandAction(ID_FILE_NEW)->icon().isNull());
}

TEST_F(ShellTest, MenusWithTheirTextsAndKeys)
{
    Start();
    QMenuBar* bar = Frame()->menuBar();
    EXPECT_EQ(ActionTexts(bar->actions()),
              (QStringList{"&File", "&Edit", "&Tools", "Fo&rmat", "&Language", "&Help"}));
    auto menu = [&](const char* name) {
        return Frame()->findChild<QMenu*>(QString::fromLatin1(name));
    };
    // aboutToShow is emitted before the File menu is read, so anything added when the menu opens
    // is in its action list; the recent file check below depends on this.
    emit menu("menuFile")->aboutToShow();
    EXPECT_EQ(ActionTexts(menu("menuFile")->actions()),
              (QStringList{"&New\tCtrl+N", "&Open\tCtrl+O", "&Close", "&Save\tCtrl+S",
                           "Save &As...", "-", "&Import", "-", "DB &Upload from Target",
                           "DB &Download to Target", "-", "Recent File", "-", "E&xit"}));
    EXPECT_EQ(ActionTexts(menu("menuFileImport")->actions()),
              (QStringList{"Channel order from &CSV...", "Order from another &database..."}));
    EXPECT_EQ(ActionTexts(menu("menuEdit")->actions()),
              (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "&Add", "&Edit\tSpace",
                           "&Delete\tDel"}));
    EXPECT_EQ(ActionTexts(menu("menuTools")->actions()),
              (QStringList{"Set Active Target", "Set Transmission Device", "-", "&Serial Setting",
                           "FTP Setting"}));
    EXPECT_EQ(ActionTexts(menu("menuTarget")->actions()),
              (QStringList{"Corvid200", "Veyra300", "Veyra400"}));
    EXPECT_EQ(ActionTexts(menu("menuDevice")->actions()),
              (QStringList{"Serial(RS-232C)", "USB", "FTP"}));
    EXPECT_EQ(ActionTexts(menu("menuFormat")->actions()), (QStringList{"&Import", "&Export"}));
    EXPECT_EQ(ActionTexts(menu("menuImport")->actions()), QStringList{"From SatcoDX"});
    EXPECT_EQ(ActionTexts(menu("menuLanguage")->actions()), QStringList{"&English"});
    EXPECT_EQ(ActionTexts(menu("menuHelp")->actions()), QStringList{"&About Velmora"});

    // Pairs a command id with a key it must answer to; contains is used because an action may
    // carry more than one shortcut.
    struct Key {
        int id;
        QKeySequence key;
    };
    for (Key k : {Key{ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
                  Key{ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
                  Key{ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
                  Key{ID_NEXT_PANE, QKeySequence(Qt::Key_F6)},
                  Key{ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6)}})
        EXPECT_TRUE(Frame()->CommandAction(k.id)->shortcuts().contains(k.key)) << k.id;

    // A recent file shows up in the File menu.
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    // Opening a file adds it to the recent files; after the menu is shown again its entry reads
    // "&1 " followed by the full path.
    ASSERT_NE(App()->OpenDocumentFile(a), nullptr);
    emit menu("menuFile")->aboutToShow();
    EXPECT_TRUE(ActionTexts(menu("menuFile")->actions()).contains(QStringLiteral("&1 ") + a));
}

// The navigation bar keeps its object name and background colour; its labels, in child order, give
// the four captions, and each named button must exist and carry an icon.
TEST_F(ShellTest, NavigationBar)
{
    Start();
    CMenuBar* bar = Frame()->MenuBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("IDD_MENUBAR"));
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(222, 215, 206));
    QStringList captions;
    for (QLabel* label : bar->findChildren<QLabel*>())
        captions.append(label->text());
    EXPECT_EQ(captions, (QStringList{"Channel Edit", "NIT Edit", "LNB Edit", "Setting"}));
    for (const char* name : {"IDC_CHANNEL_EDIT", "IDC_NIT_EDIT", "IDC_LNB_EDIT", "IDC_SETTING"}) {
        QToolButton* button = NavButton(Frame(), name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
}

// With no database, each of the two clicks only shows the no-database box; the screen object
// afterwards is the very one from before the clicks.
TEST_F(ShellTest, LnbEditAndSettingWithoutDatabaseKeepTheScreen)
{
    Start();
    framework::View* screen = Frame()->Screen();
    QTest::mouseClick(NavButton(Frame(), "IDC_LNB_EDIT"), Qt::LeftButton);
    QTest::mouseClick(NavButton(Frame(), "IDC_SETTING"), Qt::LeftButton);
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kNoDb, kNoDb}));
    EXPECT_EQ(Frame()->Screen(), screen);
}

// NIT Edit needs no database: no box appears, and the NIT screen comes up empty, active and placed
// second in the frame's splitter.
TEST_F(ShellTest, NitEditWithoutDatabaseShowsTheEmptyScreen)
{
    Start();
    QTest::mouseClick(NavButton(Frame(), "IDC_NIT_EDIT"), Qt::LeftButton);
    EXPECT_TRUE(m_ui.Boxes().empty());
    auto* nit = qobject_cast<CNITView*>(Frame()->Screen());
    ASSERT_NE(nit, nullptr);
    EXPECT_EQ(nit->SatList()->GetColumnCount(), 3);
    EXPECT_EQ(nit->SatList()->GetItemCount(), 0);
    EXPECT_EQ(nit->TpList()->GetItemCount(), 0);
    EXPECT_EQ(Frame()->GetActiveView(), nit);
    EXPECT_EQ(Frame()->Splitter()->indexOf(nit), 1);

    // Back to the channel screen: built anew, its channel list loaded.
    QTest::mouseClick(NavButton(Frame(), "IDC_CHANNEL_EDIT"), Qt::LeftButton);
    auto* channels = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(channels, nullptr);
    EXPECT_NE(qobject_cast<CVelmoraView*>(channels->Pane(0)), nullptr);
    // Channel Edit on the channel screen rebuilds it and reloads.
    QTest::mouseClick(NavButton(Frame(), "IDC_CHANNEL_EDIT"), Qt::LeftButton);
    EXPECT_NE(Frame()->Screen(), channels);
    EXPECT_NE(qobject_cast<CSplitterView*>(Frame()->Screen()), nullptr);
}

TEST_F(ShellTest, LnbEditWithDatabaseAndFileCloseOnThatScreen)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    QTest::mouseClick(NavButton(Frame(), "IDC_LNB_EDIT"), Qt::LeftButton);
    auto* lnb = qobject_cast<CLNBView*>(Frame()->Screen());
    ASSERT_NE(lnb, nullptr);
    EXPECT_EQ(Frame()->GetActiveView(), lnb);
    EXPECT_GT(lnb->ListCtrl()->GetItemCount(), 0);
    // Setting runs the options dialog (the script cancels it).
    QTest::mouseClick(NavButton(Frame(), "IDC_SETTING"), Qt::LeftButton);
    EXPECT_EQ(m_ui.Dialogs(), QStringList{QStringLiteral("IDD_MAIN_MENU_SETTING")});
    EXPECT_TRUE(m_ui.Boxes().empty());

    // The active screen handles File Close: database closed, screen reloaded.
    EditChannelName(1, "Y");
    // The answer is queued before the close, so the save prompt caused by the channel edit gets No
    // and nothing is written.
    m_ui.AnswerBox(IDNO);
    // The LNB screen is made active so that the routed File Close reaches it rather than another
    // view.
    Frame()->SetActiveView(lnb);
    Frame()->RouteCommand(ID_FILE_CLOSE);
    EXPECT_EQ(m_ui.BoxTexts(),
              QStringList{QStringLiteral("Do you want to save the changed DB contents?")});
    EXPECT_EQ(g_db, nullptr);
    EXPECT_EQ(Frame()->Screen(), lnb);  // the screen stays, reloaded in place
    EXPECT_EQ(lnb->ListCtrl()->GetItemCount(), 0);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("No Title - Zonteq Velmora 1.2.1"));
}

TEST_F(ShellTest, OpenReloadsEveryView)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra400);
    sqlite3* db = nullptr;
    // The second file is trimmed through a connection of its own, closed before the program
    // starts, so that it opens with fewer channels than the first.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(b).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM ChannelInfo WHERE ch_order > 5", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Start();
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    auto* list = qobject_cast<CVelmoraView*>(screen->Pane(0));
    ASSERT_NE(list, nullptr);
    // Before any open the channel list and group tree are empty; opening the first file must
    // refill both, not only the active view.
    EXPECT_EQ(list->ListCtrl()->GetItemCount(), 0);
    auto* groups = qobject_cast<CFavGrpView*>(screen->Pane(2));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->TreeCtrl()->topLevelItemCount(), 0);
    ASSERT_NE(App()->OpenDocumentFile(a), nullptr);
    // The group tree reloaded too: its root holds the file's groups.
    ASSERT_EQ(groups->TreeCtrl()->topLevelItemCount(), 1);
    EXPECT_GT(groups->TreeCtrl()->topLevelItem(0)->childCount(), 0);
    // What the channel list shows is what the file holds, row by row.
    const int nRows = list->ListCtrl()->GetItemCount();
    ASSERT_EQ(nRows, 20);
    // Each row's second column must equal the name the file holds for the channel id kept in that
    // row's item data, compared through a separate read of the file.
    for (int r = 0; r < nRows; ++r)
        EXPECT_EQ(list->ListCtrl()->GetItemText(r, 1).toLatin1().toStdString(),
                  ChannelName(a, list->ListCtrl()->GetItemData(r)))
                << r;
    // Opening the trimmed file replaces the rows in the same list object, which now shows 5 rows.
    ASSERT_NE(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(list->ListCtrl()->GetItemCount(), 5);
}

TEST_F(ShellTest, AboutBox)
{
    Start();
    QStringList texts;
    QString title;
    // The handler runs when the About dialog goes modal: it takes the title and every non-empty
    // label text, then presses OK so the modal loop ends.
    m_ui.OnModal([&](QDialog& dlg) {
        title = dlg.windowTitle();
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts.append(label->text());
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    });
    Frame()->CommandAction(ID_APP_ABOUT)->trigger();
    EXPECT_EQ(m_ui.Dialogs(), QStringList{QStringLiteral("IDD_ABOUTBOX")});
    EXPECT_EQ(title, QStringLiteral("About Velmora"));
    EXPECT_EQ(texts,
              (QStringList{"Zonteq Velmora Version 1.2.1", "DB revision of Corvid200 : 1.4",
                           "DB revision of Veyra300 : 1.7", "DB revision of Veyra400 : 1.10"}));
    // No modal dialog or box came up that the script had no answer for.
    EXPECT_EQ(m_ui.Unscripted(), 0);
}

}  // namespace
