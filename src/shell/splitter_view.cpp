#include "shell/splitter_view.h"

#include "editors/channels/velmora_view.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "editors/lnb_fav_options/fav_list_view.h"
#include "framework/document.h"
#include "res/resource_ids.h"

#include <QResizeEvent>
#include <QSplitter>

CSplitterView::CSplitterView(framework::Document* pDocument, QWidget* parent)
    : View(pDocument, parent)
{
    setObjectName(QStringLiteral("CSplitterView"));
    setFocusPolicy(Qt::ClickFocus);
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QStringLiteral("m_wndSplitter"));
    m_wndSplitter->setChildrenCollapsible(false);

    m_panes[0] = new CVelmoraView(pDocument, m_wndSplitter);
    m_panes[1] = new CFavListView(pDocument, m_wndSplitter);
    m_panes[2] = new CFavGrpView(pDocument, m_wndSplitter);
    for (framework::View* pane : m_panes)
        m_wndSplitter->addWidget(pane);
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 0);
    m_wndSplitter->setStretchFactor(2, 1);
    m_wndSplitter->setSizes({650, 120, 200});

    ReloadPanes();

    MapCommand(ID_FILE_CLOSE,
               [this] { GetDocument()->CloseFromScreen([this] { ReloadPanes(); }); });
}

CSplitterView::~CSplitterView()
{
    // The panes go first, while this view is still whole.
    for (framework::View*& pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
}

framework::View* CSplitterView::Pane(int nColumn) const
{
    return nColumn >= 0 && nColumn < 3 ? m_panes[nColumn] : nullptr;
}

void CSplitterView::ReloadPanes()
{
    for (framework::View* pane : m_panes)
        if (pane)
            pane->OnInitialUpdate();
}

void CSplitterView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    const QSize size = event->size();
    m_wndSplitter->setGeometry(-2, -2, size.width() + 4, size.height() + 4);
}
