#pragma once
// Frame: the main window. It owns the command actions (one QAction per
// command id, shared by menu, toolbar and accelerator), routes a triggered
// action along active view -> its document -> frame -> application, keeps
// the actions' enabled/checked state up to date through the update
// handlers on the same route, tracks the active view, and holds the status
// bar panes.
//
// A derived frame builds itself in two steps, both run by Create():
//   OnCreate()        toolbar, status bar, menus (return false to fail)
//   OnCreateClient()  the views of the client area (return false to fail)
//
// Closing the window runs the document's save prompt (CanCloseFrame) and
// then releases the document's contents; DestroyWindow() closes without
// asking (the caller has asked already).

#include "framework/cmd_ui.h"
#include "framework/command_target.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace framework {

class Document;
class View;

class Frame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit Frame(Document* pDocument);
    ~Frame() override;

    Document* GetDocument() const;

    bool Create();
    virtual bool OnCreate();
    virtual bool OnCreateClient();

    // --- Commands ----------------------------------------------------------
    // The action of a command: objectName = name (the id constant's name),
    // text as the menu shows it ("&Save\tCtrl+S": the part after the tab is
    // only displayed), prompt "status line text\ntooltip".
    QAction* AddCommand(int id, const char* name, const QString& text,
                        const QKeySequence& shortcut = {}, const QString& prompt = {});
    QAction* CommandAction(int id) const;
    // Runs the command on the route; false when nobody handles it.
    bool RouteCommand(int id);
    // What the route says about a command (enabled, checked).
    CmdUI QueryCommand(int id);
    // Brings every command action's enabled and checked state up to date.
    void UpdateCommandUI();
    // Runs UpdateCommandUI() whenever menu is about to show.
    void TrackMenuUpdates(QMenu* menu);
    // Shows the recent-file entries in menu before 'before'.
    void SetRecentFileMenu(QMenu* menu, QAction* before);

    // --- Active view -----------------------------------------------------------
    View* GetActiveView() const;
    void SetActiveView(View* pView);
    // Every view in the frame gets OnInitialUpdate (parents before their
    // children, in child order); then the title is refreshed.
    void InitialUpdateFrame();
    // F6 / Shift+F6: the next or previous view beside the active one.
    void ActivateNextPane(bool bPrevious);

    // --- Status bar ---------------------------------------------------------------
    // Pane 0 is the message pane ("Ready") and takes the free width; the
    // others get the widths given, in order.
    bool CreateStatusBar(const std::vector<int>& paneWidths);
    void SetPaneText(int nPane, const QString& text);
    QString PaneText(int nPane) const;
    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    // The status message to the main window (pane, text).
    virtual void OnSetPaneText(int nPane, const QString& text);

    // --- Title ------------------------------------------------------------------
    void SetAppTitle(const QString& title);
    const QString& AppTitle() const { return m_strAppTitle; }
    // "<document title> - <application title>", with "*" after the document
    // title while it has unsaved changes (the window is then marked modified).
    void OnUpdateFrameTitle();
    // The title as the window manager shows it.
    QString DisplayedTitle() const;

    void DestroyWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<CommandTarget*> Route() const;
    void RebuildRecentFileMenu();

    QPointer<Document> m_pDocument;
    QPointer<View> m_pActiveView;
    std::map<int, QAction*> m_actions;
    std::vector<QLabel*> m_panes;
    QString m_strAppTitle;
    bool m_bDestroying = false;
    QMenu* m_pRecentMenu = nullptr;
    QAction* m_pRecentBefore = nullptr;
    std::vector<QAction*> m_recentActions;
};

// The main window (null when there is none).
Frame* GetMainFrame();

}  // namespace framework
