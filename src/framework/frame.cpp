/*
 * Implements the main window's command routing, active-view tracking, status panes, title and
 * closing. Each command id gets one QAction; triggering it runs RouteCommand, which first asks
 * QueryCommand whether the command is enabled. It then offers the command along Route(), stopping
 * at the first target that handles it, and afterwards UpdateCommandUI refreshes every action. The
 * route is rebuilt from the current active view on every call. The active view follows keyboard
 * focus, and the title keeps Qt's "[*]" placeholder so the modified mark can change without
 * rebuilding the text.
 */
#include "framework/frame.h"

#include "framework/application.h"
#include "framework/document.h"
#include "framework/view.h"
#include "res/resource_ids.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

namespace framework {
namespace {

// Set by the first frame constructed and cleared only by that frame's destructor.
Frame* g_pMainFrame = nullptr;

// Visits each parent before its descendants, in child order. The QPointers let InitialUpdateFrame
// skip a view that an earlier view's OnInitialUpdate deleted.
void CollectViews(QObject* parent, std::vector<QPointer<View>>& out)
{
    for (QObject* child : parent->children()) {
        if (auto* view = qobject_cast<View*>(child))
            out.emplace_back(view);
        CollectViews(child, out);
    }
}

}  // namespace

Frame* GetMainFrame()
{
    return g_pMainFrame;
}

Frame::Frame(Document* pDocument) : m_pDocument(pDocument)
{
    // Registered before anything is built, so that views created with the
    // frame can already send it status texts.
    if (!g_pMainFrame)
        g_pMainFrame = this;

    MapCommand(ID_NEXT_PANE, [this] { ActivateNextPane(false); });
    MapCommand(ID_PREV_PANE, [this] { ActivateNextPane(true); });

    if (m_pDocument)
        connect(m_pDocument, &Document::titleChanged, this, [this] { OnUpdateFrameTitle(); });
    // Edits made with the mouse run no command, so the modified mark is also
    // brought up to date a few times a second (what idle time did on the
    // original platform).
    auto* titleTimer = new QTimer(this);
    // Runs every 200 ms, but rebuilds the title only when the document's modified flag and the
    // window's mark disagree.
    connect(titleTimer, &QTimer::timeout, this, [this] {
        if (m_pDocument && m_pDocument->IsModified() != isWindowModified())
            OnUpdateFrameTitle();
    });
    titleTimer->start(200);
    // Walks up from the newly focused widget to the nearest View. Only a view in this window that
    // is not already active becomes active. Focus outside every view leaves the active view
    // unchanged.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QWidget* w = now; w; w = w->parentWidget()) {
            if (auto* view = qobject_cast<View*>(w)) {
                if (view->window() == this && view != m_pActiveView)
                    SetActiveView(view);
                return;
            }
        }
    });
}

Frame::~Frame()
{
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

Document* Frame::GetDocument() const
{
    return m_pDocument;
}

View* Frame::GetActiveView() const
{
    return m_pActiveView;
}

bool Frame::Create()
{
    return OnCreate() && OnCreateClient();
}

bool Frame::OnCreate()
{
    return true;
}

bool Frame::OnCreateClient()
{
    return true;
}

// --- Commands ------------------------------------------------------------------

QAction* Frame::AddCommand(int id, const char* name, const QString& text,
                           const QKeySequence& shortcut, const QString& prompt)
{
    // operator[] inserts a null entry for a new id, so the action is created once per id. Later
    // calls only update its text, shortcut and prompt; an empty shortcut or prompt keeps the old
    // one.
    QAction*& action = m_actions[id];
    if (!action) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] {
            // The command may delete the frame (closing it, say), so the guard keeps
            // UpdateCommandUI off a deleted object.
            QPointer<Frame> self(this);
            RouteCommand(id);
            if (self)
                UpdateCommandUI();
        });
        // Window-wide, so the keys work whichever pane has the focus.
        addAction(action);
    }
    action->setText(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!prompt.isEmpty()) {
        // "Save the file\nSave" gives the status tip "Save the file" and the tooltip "Save".
        // Without a newline only the status tip is set.
        QStringList parts = prompt.split(u'\n');
        action->setStatusTip(parts.value(0));
        if (parts.size() > 1)
            action->setToolTip(parts.value(1));
    }
    return action;
}

QAction* Frame::CommandAction(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// With an active view, the route holds the view and its own document, and the frame's document is
// reached only through the view. Without a view, the frame's document comes first. The frame, then
// the application if there is one, end every route.
std::vector<CommandTarget*> Frame::Route() const
{
    std::vector<CommandTarget*> route;
    if (View* view = m_pActiveView) {
        route.push_back(view);
        if (view->GetDocument())
            route.push_back(view->GetDocument());
    } else if (m_pDocument) {
        route.push_back(m_pDocument);
    }
    // Route is const, but dispatching needs a non-const target.
    route.push_back(const_cast<Frame*>(this));
    if (Application* app = Application::Get())
        route.push_back(app);
    return route;
}

bool Frame::RouteCommand(int id)
{
    // Ask the update handlers first: a disabled command does nothing, as a
    // grayed item or a key whose command is disabled does nothing.
    if (!QueryCommand(id).IsEnabled())
        return false;
    for (CommandTarget* target : Route())
        if (target->DispatchCommand(id))
            return true;
    return false;
}

CmdUI Frame::QueryCommand(int id)
{
    CmdUI ui(id);
    const std::vector<CommandTarget*> route = Route();
    for (CommandTarget* target : route)
        if (target->DispatchUpdate(ui))
            return ui;
    // No update handler claimed the command. It is enabled exactly when some target on the route
    // has a command handler for it, so an unhandled command shows grayed.
    bool bHandled = false;
    for (CommandTarget* target : route)
        bHandled = bHandled || target->HasCommandHandler(id);
    ui.Enable(bHandled);
    return ui;
}

void Frame::UpdateCommandUI()
{
    OnUpdateFrameTitle();
    for (auto& [id, action] : m_actions) {
        CmdUI ui = QueryCommand(id);
        action->setEnabled(ui.IsEnabled());
        // Only commands whose update handler set a check state are made checkable. The others keep
        // their current checkable state.
        if (ui.Checked()) {
            action->setCheckable(*ui.Checked());
            action->setChecked(*ui.Checked());
        }
    }
    // Recent-file entries are not in m_actions. The placeholder and the separator carry no id
    // (data 0), so they are left alone.
    for (QAction* action : m_recentActions) {
        int id = action->data().toInt();
        if (id)
            action->setEnabled(QueryCommand(id).IsEnabled());
    }
}

void Frame::TrackMenuUpdates(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
}

void Frame::SetRecentFileMenu(QMenu* menu, QAction* before)
{
    m_pRecentMenu = menu;
    m_pRecentBefore = before;
    connect(menu, &QMenu::aboutToShow, this, [this] { RebuildRecentFileMenu(); });
    RebuildRecentFileMenu();
}

void Frame::RebuildRecentFileMenu()
{
    if (!m_pRecentMenu)
        return;
    // Every entry from the last build, placeholder and separator included, is deleted and rebuilt,
    // so the menu matches the list each time it opens.
    for (QAction* action : m_recentActions)
        delete action;
    m_recentActions.clear();

    Application* app = Application::Get();
    RecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    if (!list || list->Files().isEmpty()) {
        auto* placeholder = new QAction(QStringLiteral("Recent File"), m_pRecentMenu);
        placeholder->setObjectName(QStringLiteral("ID_FILE_MRU_FILE1"));
        placeholder->setEnabled(false);
        m_pRecentMenu->insertAction(m_pRecentBefore, placeholder);
        m_recentActions.push_back(placeholder);
    } else {
        // Shows at most four files, with ids counting up from ID_FILE_MRU_FILE1.
        for (int i = 0; i < list->Files().size() && i < 4; ++i) {
            const int id = ID_FILE_MRU_FILE1 + i;
            auto* action = new QAction(list->MenuText(i), m_pRecentMenu);
            action->setObjectName(QStringLiteral("ID_FILE_MRU_FILE%1").arg(i + 1));
            action->setData(id);
            action->setStatusTip(QStringLiteral("Open this document"));
            connect(action, &QAction::triggered, this, [this, id] {
                QPointer<Frame> self(this);
                RouteCommand(id);
                if (self)
                    UpdateCommandUI();
            });
            m_pRecentMenu->insertAction(m_pRecentBefore, action);
            m_recentActions.push_back(action);
        }
    }
    auto* separator = new QAction(m_pRecentMenu);
    separator->setSeparator(true);
    m_pRecentMenu->insertAction(m_pRecentBefore, separator);
    m_recentActions.push_back(separator);
}

// --- Active view -------------------------------------------------------------------

void Frame::SetActiveView(View* pView)
{
    m_pActiveView = pView;
    UpdateCommandUI();
}

void Frame::InitialUpdateFrame()
{
    std::vector<QPointer<View>> views;
    CollectViews(this, views);
    for (const QPointer<View>& view : views)
        if (view)
            view->OnInitialUpdate();
    OnUpdateFrameTitle();
    UpdateCommandUI();
}

void Frame::ActivateNextPane(bool bPrevious)
{
    View* active = m_pActiveView;
    if (!active)
        return;
    // Panes are the View children of the active view's own splitter. Views in nested splitters are
    // not counted, and a view outside a splitter does nothing.
    auto* splitter = qobject_cast<QSplitter*>(active->parentWidget());
    if (!splitter)
        return;
    std::vector<View*> panes;
    int current = -1;
    for (int i = 0; i < splitter->count(); ++i) {
        if (auto* view = qobject_cast<View*>(splitter->widget(i))) {
            if (view == active)
                current = static_cast<int>(panes.size());
            panes.push_back(view);
        }
    }
    if (panes.size() < 2 || current < 0)
        return;
    const int n = static_cast<int>(panes.size());
    // With three panes and current 2, next is (2+1)%3 = 0 and previous is (2+2)%3 = 1. Adding n-1
    // rather than subtracting 1 keeps the index non-negative.
    View* next = panes[static_cast<size_t>((current + (bPrevious ? n - 1 : 1)) % n)];
    SetActiveView(next);
    next->setFocus(Qt::OtherFocusReason);
}

// --- Status bar --------------------------------------------------------------------

bool Frame::CreateStatusBar(const std::vector<int>& paneWidths)
{
    QStatusBar* bar = statusBar();
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    auto* message = new QLabel(QStringLiteral("Ready"), bar);
    message->setObjectName(QStringLiteral("statusPane0"));
    bar->addWidget(message, 1);
    m_panes.push_back(message);
    for (size_t i = 0; i < paneWidths.size(); ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i + 1));
        pane->setFixedWidth(paneWidths[i]);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(pane);
        m_panes.push_back(pane);
    }
    return true;
}

void Frame::SetPaneText(int nPane, const QString& text)
{
    // A pane index out of range is ignored.
    if (nPane >= 0 && nPane < PaneCount())
        m_panes[static_cast<size_t>(nPane)]->setText(text);
}

QString Frame::PaneText(int nPane) const
{
    if (nPane >= 0 && nPane < PaneCount())
        return m_panes[static_cast<size_t>(nPane)]->text();
    return {};
}

void Frame::OnSetPaneText(int nPane, const QString& text)
{
    SetPaneText(nPane, text);
}

// --- Title and closing ---------------------------------------------------------------

void Frame::SetAppTitle(const QString& title)
{
    m_strAppTitle = title;
    OnUpdateFrameTitle();
}

void Frame::OnUpdateFrameTitle()
{
    QString docTitle = m_pDocument ? m_pDocument->GetTitle() : QString();
    // "[*]" is where Qt shows the "*" of unsaved changes; a literal "[*]" in
    // a file name is doubled so that it is shown as it is.
    docTitle.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // A document "list.dat" with app title "Editor" gives "list.dat[*] - Editor". With no document
    // title, the marker follows the app title.
    setWindowTitle(docTitle.isEmpty() ? m_strAppTitle + QStringLiteral("[*]")
                                      : docTitle + QStringLiteral("[*] - ") + m_strAppTitle);
    setWindowModified(m_pDocument && m_pDocument->IsModified());
}

QString Frame::DisplayedTitle() const
{
    // Mirrors Qt's placeholder rule: "[*][*]" shows as a literal "[*]", and a lone "[*]" shows as
    // "*" when modified and as nothing otherwise. For example, "a[*][*]b[*] - E" while modified
    // shows "a[*]b* - E".
    QString title = windowTitle();
    const QString mark = isWindowModified() ? QStringLiteral("*") : QString();
    QString shown;
    for (int i = 0; i < title.size();) {
        if (title.mid(i, 6) == QStringLiteral("[*][*]")) {
            shown += QStringLiteral("[*]");
            i += 6;
        } else if (title.mid(i, 3) == QStringLiteral("[*]")) {
            shown += mark;
            i += 3;
        } else {
            shown += title[i++];
        }
    }
    return shown;
}

void Frame::DestroyWindow()
{
    // The flag makes closeEvent skip both the save prompt and OnCloseDocument.
    m_bDestroying = true;
    close();
}

void Frame::closeEvent(QCloseEvent* event)
{
    // If the prompt is refused, the event is ignored and the window stays open. Otherwise the
    // document's contents are released before the window closes.
    if (!m_bDestroying && m_pDocument) {
        if (!m_pDocument->CanCloseFrame()) {
            event->ignore();
            return;
        }
        m_pDocument->OnCloseDocument();
    }
    event->accept();
}

}  // namespace framework
