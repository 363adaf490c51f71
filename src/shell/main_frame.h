#pragma once
// CMainFrame: the main window. Menus, toolbar and accelerators of resource
// 128, a status bar with the message pane ("Ready") and three panes of 80,
// 80 and 50 pixels (target, device, spare), and a splitter of two columns:
// the navigation bar CMenuBar (98 px) and one screen, which SwitchView
// replaces:
//
//   0  the channel screen   CSplitterView
//   1  satellites and transponders (CNITView)
//   2  LNB settings (CLNBView)
//
// The title reads "<document title> - Zonteq Velmora 1.2.1".
//
// Undo steps: a key or mouse button pressed on this window starts a new user
// action, so what the previous one wrote is cut into one undo step
// (db/undo_log.h); the document runs Edit Undo and Redo.

#include "framework/frame.h"

class QSplitter;
class QToolBar;
class CMenuBar;
class CVelmoraView;

class CMainFrame : public framework::Frame {
    Q_OBJECT
public:
    explicit CMainFrame(framework::Document* pDocument);

    bool OnCreate() override;        // toolbar, status bar, menus, accelerators
    bool OnCreateClient() override;  // the two columns

    // Replaces the right-hand screen by a new screen n (0, 1 or 2) and runs
    // its initial update; the same screen again is rebuilt and reloaded.
    void SwitchView(int n);

    // The right-hand screen, the navigation bar, the splitter.
    framework::View* Screen() const;
    // The channel list while the channel screen is shown.
    CVelmoraView* ChannelList() const;
    CMenuBar* MenuBar() const { return m_pMenuBar; }
    QSplitter* Splitter() const { return m_wndSplitter; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildMenus();

    QSplitter* m_wndSplitter = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CMenuBar* m_pMenuBar = nullptr;
};
