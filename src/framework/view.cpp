/*
 * Ties a view to its document for its lifetime and routes commands, and their enabled state,
 * through the view first and then the document.
 */
#include "framework/view.h"

#include "framework/document.h"

namespace framework {

View::View(Document* pDocument, QWidget* parent) : QWidget(parent), m_pDocument(pDocument)
{
    if (m_pDocument)
        m_pDocument->AddView(this);
}

// m_pDocument is a QPointer, so if the document is destroyed first it reads null and RemoveView is
// skipped.
View::~View()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

Document* View::GetDocument() const
{
    return m_pDocument;
}

void View::OnInitialUpdate()
{
    OnUpdate(nullptr, 0);
}

void View::OnUpdate(View*, int)
{
    update();
}

bool View::RouteCommand(int id)
{
    if (DispatchCommand(id))
        return true;
    return m_pDocument && m_pDocument->DispatchCommand(id);
}

bool View::RouteUpdate(CmdUI& ui)
{
    if (DispatchUpdate(ui) || (m_pDocument && m_pDocument->DispatchUpdate(ui)))
        return true;
    // With no update handler, a command is enabled when either side has a handler for it.
    if (HasCommandHandler(ui.Id()) || (m_pDocument && m_pDocument->HasCommandHandler(ui.Id()))) {
        ui.Enable(true);
        return true;
    }
    ui.Enable(false);
    return false;
}

}  // namespace framework
