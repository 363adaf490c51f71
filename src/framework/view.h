#pragma once
// View: a widget that shows (part of) the document. A view is attached to
// its document for its whole life: created with it, detached when destroyed.
//
//   OnInitialUpdate()          the view is new, or the document has been
//                              replaced (File New, Open, Close): load
//                              everything. The base calls OnUpdate(nullptr, 0).
//   OnUpdate(sender, hint)     another view changed the document
//                              (Document::UpdateAllViews); the base repaints.
//
// Commands: a view is a CommandTarget. When it is the frame's active view,
// menu and toolbar commands try the view first, then its document
// (RouteCommand does the same for a view's own pop-up menu).
//
// The frame makes the view that holds the keyboard focus the active view;
// Frame::SetActiveView does it explicitly.

#include "framework/command_target.h"

#include <QPointer>
#include <QWidget>

namespace framework {

class Document;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(Document* pDocument, QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(View* pSender, int nHint);

    // This view's table, then its document's. True when a handler ran.
    bool RouteCommand(int id);
    // The state of a command as this view and its document see it (for
    // pop-up menus). False when neither has a handler or update handler.
    bool RouteUpdate(CmdUI& ui);

private:
    QPointer<Document> m_pDocument;
};

}  // namespace framework
