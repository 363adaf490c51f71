/*
 * Builds the main window. The constructor hooks the frame into every event of the application.
 * OnCreate registers each command with its text, keys and prompt, then builds the menus, toolbar
 * and status bar from those actions. OnCreateClient lays out the navigation bar and the screen as
 * a two-column splitter. The screen sits at splitter index 1, where Screen, ChannelList and
 * SwitchView all find it; SwitchView swaps it for a new view. The event filter cuts the undo log
 * at each user input on this window and refreshes Undo and Redo before shortcuts are matched.
 */
#include "shell/main_frame.h"

#include "db/db_globals.h"
#include "db/undo_log.h"
#include "editors/channels/nit_view.h"
#include "editors/channels/velmora_view.h"
#include "editors/lnb_fav_options/lnb_view.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "shell/artwork.h"
#include "shell/menu_bar.h"
#include "shell/splitter_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

CMainFrame::CMainFrame(framework::Document* pDocument) : Frame(pDocument)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(DrawAppIcon());
    resize(1024, 720);
    // Where one user action ends and the next begins, for the undo steps.
    qApp->installEventFilter(this);
}

// The commands are registered first because BuildMenus and the toolbar loop look each action up by
// id with CommandAction. A false return from CreateStatusBar makes the whole creation fail.
bool CMainFrame::OnCreate()
{
    // Renumber stays enabled whatever view is active; only the channel list
    // acts on it.
    MapUpdate(ID_RENUMBER, [](framework::CmdUI&) {});

    // Every command the window knows, with its prompt ("status line\ntooltip").
    AddCommand(VELMORA_ID(ID_FILE_NEW), QStringLiteral("&New\tCtrl+N"),
               QKeySequence(QStringLiteral("Ctrl+N")),
               QStringLiteral("Create a new document\nNew"));
    AddCommand(VELMORA_ID(ID_FILE_OPEN), QStringLiteral("&Open\tCtrl+O"),
               QKeySequence(QStringLiteral("Ctrl+O")),
               QStringLiteral("Open an existing document\nOpen"));
    AddCommand(VELMORA_ID(ID_FILE_CLOSE), QStringLiteral("&Close"), {},
               QStringLiteral("Close the active document\nClose"));
    AddCommand(VELMORA_ID(ID_FILE_SAVE), QStringLiteral("&Save\tCtrl+S"),
               QKeySequence(QStringLiteral("Ctrl+S")),
               QStringLiteral("Save the active document\nSave"));
    AddCommand(VELMORA_ID(ID_FILE_SAVE_AS), QStringLiteral("Save &As..."), {},
               QStringLiteral("Save the active document with a new name\nSave As"));
    AddCommand(VELMORA_ID(ID_DB_UPLOAD), QStringLiteral("DB &Upload from Target"), {},
               QStringLiteral("Transfer DB file from Settop\nUpload"));
    AddCommand(VELMORA_ID(ID_DB_DOWNLOAD), QStringLiteral("DB &Download to Target"), {},
               QStringLiteral("Transfer DB file to Settop\nDownload"));
    AddCommand(VELMORA_ID(ID_APP_EXIT), QStringLiteral("E&xit"), {},
               QStringLiteral("Quit the application; prompts to save documents\nExit"));

    AddCommand(VELMORA_ID(ID_EDIT_ADD), QStringLiteral("&Add"));
    AddCommand(VELMORA_ID(ID_EDIT_EDIT), QStringLiteral("&Edit\tSpace"));
    AddCommand(VELMORA_ID(ID_EDIT_DELETE), QStringLiteral("&Delete\tDel"));
    AddCommand(VELMORA_ID(ID_RENUMBER), QStringLiteral("Renumber"), {},
               QStringLiteral("\nRenumber"));

    AddCommand(VELMORA_ID(ID_TARGET_CORVID200), QStringLiteral("Corvid200"));
    AddCommand(VELMORA_ID(ID_TARGET_VEYRA300), QStringLiteral("Veyra300"));
    AddCommand(VELMORA_ID(ID_TARGET_VEYRA400), QStringLiteral("Veyra400"));
    AddCommand(VELMORA_ID(ID_DEVICE_SERIAL), QStringLiteral("Serial(RS-232C)"));
    AddCommand(VELMORA_ID(ID_DEVICE_USB), QStringLiteral("USB"));
    AddCommand(VELMORA_ID(ID_DEVICE_FTP), QStringLiteral("FTP"));
    AddCommand(VELMORA_ID(ID_SERIAL_SETTING), QStringLiteral("&Serial Setting"), {},
               QStringLiteral("Set Serial Port for DB Transfer\nSerial"));
    AddCommand(VELMORA_ID(ID_FTP_SETTING), QStringLiteral("FTP Setting"));

    AddCommand(VELMORA_ID(ID_FORMAT_IMPORT_SATCODX), QStringLiteral("From SatcoDX"));
    AddCommand(VELMORA_ID(ID_FORMAT_EXPORT), QStringLiteral("&Export"), {},
               QStringLiteral("Export the channel list as CSV\nExport"));
    AddCommand(VELMORA_ID(ID_IMPORT_ORDER_CSV), QStringLiteral("Channel order from &CSV..."), {},
               QStringLiteral("Put the channel list in the order of a CSV file\nImport order"));
    AddCommand(
            VELMORA_ID(ID_IMPORT_ORDER_DB), QStringLiteral("Order from another &database..."), {},
            QStringLiteral("Put the channel list in the order of another database\nImport order"));
    // The channel list acts on these even while another pane of its screen
    // is active; elsewhere they are grayed.
    for (int id : {ID_FORMAT_EXPORT, ID_IMPORT_ORDER_CSV, ID_IMPORT_ORDER_DB}) {
        // Enabled only with an open database and the channel screen shown. ChannelList is null on
        // screens 1 and 2, so there the three commands are grayed.
        MapUpdate(id, [this](framework::CmdUI& ui) { ui.Enable(g_db && ChannelList()); });
        // id is captured by value, so each of the three handlers forwards its own command to the
        // channel list's RouteCommand. The null check keeps a handler from acting when no channel
        // list is shown.
        MapCommand(id, [this, id] {
            if (CVelmoraView* pList = ChannelList())
                pList->RouteCommand(id);
        });
    }
    // The only language entry; it is made checkable and checked here, and nothing in this file
    // changes it.
    QAction* english = AddCommand(VELMORA_ID(ID_LANGUAGE_ENGLISH), QStringLiteral("&English"));
    english->setCheckable(true);
    english->setChecked(true);

    AddCommand(VELMORA_ID(ID_APP_ABOUT), QStringLiteral("&About Velmora"), {},
               QStringLiteral("Display program information, version number and copyright\nAbout"));

    // Accelerators that are not on a menu.
    AddCommand(VELMORA_ID(ID_NEXT_PANE), QStringLiteral("Next Pane"), QKeySequence(Qt::Key_F6),
               QStringLiteral("Switch to the next window pane\nNext Pane"));
    AddCommand(VELMORA_ID(ID_PREV_PANE), QStringLiteral("Previous Pane"),
               QKeySequence(Qt::SHIFT | Qt::Key_F6),
               QStringLiteral("Switch back to the previous window pane\nPrevious Pane"));
    // Commands with two shortcuts each. AddCommand takes a single key sequence, so these are
    // registered without one and given their list afterwards. In each initializer VELMORA_ID fills
    // both id and name, leaving text, prompt and keys for the other three.
    struct EditKey {
        int id;
        const char* name;
        const char* text;
        const char* prompt;
        QList<QKeySequence> keys;
    };
    const EditKey editKeys[] = {
            {VELMORA_ID(ID_EDIT_UNDO),
             "&Undo\tCtrl+Z",
             "Take back the last change to the DB\nUndo",
             {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
            {VELMORA_ID(ID_EDIT_REDO),
             "&Redo\tCtrl+Y",
             "Make the last change taken back again\nRedo",
             {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
            {VELMORA_ID(ID_EDIT_CUT),
             "Cut",
             "Cut the selection and put it on the Clipboard\nCut",
             {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
            {VELMORA_ID(ID_EDIT_COPY),
             "Copy",
             "Copy the selection and put it on the Clipboard\nCopy",
             {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
            {VELMORA_ID(ID_EDIT_PASTE),
             "Paste",
             "Insert Clipboard contents\nPaste",
             {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
    };
    // Of this table BuildMenus puts only Undo and Redo on a menu; Cut, Copy and Paste get an
    // action with keys but no menu or toolbar entry.
    for (const EditKey& key : editKeys) {
        QAction* action = AddCommand(key.id, key.name, QString::fromLatin1(key.text), {},
                                     QString::fromLatin1(key.prompt));
        // Either key of the list triggers the action; the first is the primary shortcut.
        action->setShortcuts(key.keys);
    }

    BuildMenus();

    m_wndToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_wndToolBar->setObjectName(VELMORA_OBJECT_NAME(IDR_MAINFRAME));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_wndToolBar->setIconSize(QSize(20, 20));
    m_wndToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // A 0 in the list adds a separator instead of a button.
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_DB_UPLOAD, ID_DB_DOWNLOAD,
                   ID_RENUMBER, 0, ID_APP_ABOUT}) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // The toolbar button uses the same QAction as the menu entry, so enabled state and
        // triggering are shared between them.
        QAction* action = CommandAction(id);
        action->setIcon(DrawToolbarIcon(id));
        m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    if (!CreateStatusBar({80, 80, 50}))
        return false;
    SetPaneText(1, QStringLiteral("Unknown"));
    SetPaneText(2, QStringLiteral("Unknown"));
    return true;
}

// Builds the menu bar only from actions OnCreate has already registered, looking each one up by
// id.
void CMainFrame::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("IDR_MAINFRAME_MENU"));
    // A generic lambda, so the same code adds a top-level menu to the QMenuBar and a submenu to a
    // QMenu, since both have addMenu(QString). Every menu made here goes through TrackMenuUpdates.
    auto addMenu = [this](auto* parent, const QString& text, const char* name) {
        QMenu* menu = parent->addMenu(text);
        menu->setObjectName(QString::fromLatin1(name));
        TrackMenuUpdates(menu);
        return menu;
    };

    QMenu* file = addMenu(bar, QStringLiteral("&File"), "menuFile");
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        file->addAction(CommandAction(id));
    file->addSeparator();
    // This Import submenu holds the two order imports and is separate from the Format menu's
    // Import submenu below; their object names tell them apart.
    QMenu* fileImport = addMenu(file, QStringLiteral("&Import"), "menuFileImport");
    fileImport->addAction(CommandAction(ID_IMPORT_ORDER_CSV));
    fileImport->addAction(CommandAction(ID_IMPORT_ORDER_DB));
    file->addSeparator();
    file->addAction(CommandAction(ID_DB_UPLOAD));
    file->addAction(CommandAction(ID_DB_DOWNLOAD));
    file->addSeparator();
    file->addAction(CommandAction(ID_APP_EXIT));
    SetRecentFileMenu(file, CommandAction(ID_APP_EXIT));

    QMenu* edit = addMenu(bar, QStringLiteral("&Edit"), "menuEdit");
    edit->addAction(CommandAction(ID_EDIT_UNDO));
    edit->addAction(CommandAction(ID_EDIT_REDO));
    edit->addSeparator();
    for (int id : {ID_EDIT_ADD, ID_EDIT_EDIT, ID_EDIT_DELETE})
        edit->addAction(CommandAction(id));

    QMenu* tools = addMenu(bar, QStringLiteral("&Tools"), "menuTools");
    QMenu* target = addMenu(tools, QStringLiteral("Set Active Target"), "menuTarget");
    for (int id : {ID_TARGET_CORVID200, ID_TARGET_VEYRA300, ID_TARGET_VEYRA400})
        target->addAction(CommandAction(id));
    QMenu* device = addMenu(tools, QStringLiteral("Set Transmission Device"), "menuDevice");
    for (int id : {ID_DEVICE_SERIAL, ID_DEVICE_USB, ID_DEVICE_FTP})
        device->addAction(CommandAction(id));
    tools->addSeparator();
    tools->addAction(CommandAction(ID_SERIAL_SETTING));
    tools->addAction(CommandAction(ID_FTP_SETTING));

    QMenu* format = addMenu(bar, QStringLiteral("Fo&rmat"), "menuFormat");
    QMenu* import = addMenu(format, QStringLiteral("&Import"), "menuImport");
    import->addAction(CommandAction(ID_FORMAT_IMPORT_SATCODX));
    format->addAction(CommandAction(ID_FORMAT_EXPORT));

    QMenu* language = addMenu(bar, QStringLiteral("&Language"), "menuLanguage");
    language->addAction(CommandAction(ID_LANGUAGE_ENGLISH));

    QMenu* help = addMenu(bar, QStringLiteral("&Help"), "menuHelp");
    help->addAction(CommandAction(ID_APP_ABOUT));
}

// The navigation bar goes in at index 0 and the screen at index 1; Screen and SwitchView depend on
// the screen being widget 1.
bool CMainFrame::OnCreateClient()
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QStringLiteral("m_wndSplitter"));
    m_wndSplitter->setChildrenCollapsible(false);
    m_pMenuBar = new CMenuBar(GetDocument(), m_wndSplitter);
    auto* screen = new CSplitterView(GetDocument(), m_wndSplitter);
    m_wndSplitter->addWidget(m_pMenuBar);
    m_wndSplitter->addWidget(screen);
    // Only the screen column takes extra width when the window grows. The navigation bar starts at
    // 98 pixels beside 900 for the screen.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({98, 900});
    setCentralWidget(m_wndSplitter);
    SetActiveView(screen);
    return true;
}

// Null whenever the screen is not a CSplitterView (screens 1 and 2), or before OnCreateClient,
// when Screen itself is null. Otherwise it is pane 0 of the channel screen, cast to CVelmoraView.
CVelmoraView* CMainFrame::ChannelList() const
{
    auto* pScreen = qobject_cast<CSplitterView*>(Screen());
    return pScreen ? qobject_cast<CVelmoraView*>(pScreen->Pane(0)) : nullptr;
}

framework::View* CMainFrame::Screen() const
{
    // Null before OnCreateClient has made the splitter. QSplitter::widget returns null for a
    // missing index, and qobject_cast passes null through.
    return m_wndSplitter ? qobject_cast<framework::View*>(m_wndSplitter->widget(1)) : nullptr;
}

// Builds a fresh view every time, even for the screen already shown. An n outside 0 to 2 returns
// before anything is built or removed.
void CMainFrame::SwitchView(int n)
{
    framework::View* old = Screen();
    if (!old) {
        framework::MessageBoxes::Show(QStringLiteral("Error in load view"));
        return;
    }
    framework::Document* doc = old->GetDocument();
    // Column widths are read before the swap and put back after the new view's initial update.
    const QList<int> sizes = m_wndSplitter->sizes();

    framework::View* view = nullptr;
    switch (n) {
    case 0:
        view = new CSplitterView(doc);
        break;
    case 1:
        view = new CNITView(doc);
        break;
    case 2:
        view = new CLNBView(doc);
        break;
    default:
        return;
    }

    SetActiveView(old);
    // QSplitter::replaceWidget accepts only a widget that is not yet a child of the splitter,
    // which is why the new views are made without a parent. It gives the old widget a null parent,
    // so the old widget must be deleted here or it would leak.
    m_wndSplitter->replaceWidget(1, view);
    delete old;

    view->OnInitialUpdate();
    m_wndSplitter->setSizes(sizes);
    SetActiveView(view);
    m_wndSplitter->update();
}

// Sees every object of the application, since the constructor installs it on qApp. It never
// consumes an event and always hands on to framework::Frame.
bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A user action starts with a key or a button on this window (what
    // follows in its dialogs, boxes and pop-up menus, which are windows of
    // their own, belongs to it): what the previous action wrote becomes one
    // undo step.
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Wheel: {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        // Counts only input aimed at a widget whose top-level window is this frame, or at an
        // object whose parent is this frame. Input to dialogs and pop-up windows is skipped.
        if ((pWidget && pWidget->window() == this) || pWatched->parent() == this) {
            // Runs for press, release and each other listed event, so one click or keystroke calls
            // it several times with nothing written in between.
            UndoLogCut();
            // Edits made with the mouse or a key run no command, so the two
            // actions are brought up to date before a key can be matched
            // against their shortcuts (a disabled action's key does nothing).
            if (pEvent->type() == QEvent::ShortcutOverride) {
                for (int nId : {ID_EDIT_UNDO, ID_EDIT_REDO})
                    if (QAction* pAction = CommandAction(nId))
                        pAction->setEnabled(QueryCommand(nId).IsEnabled());
            }
        }
        break;
    }
    default:
        break;
    }
    return framework::Frame::eventFilter(pWatched, pEvent);
}
