#include "shell/splitter_view.h"

#include "editors/channels/velmora_view.h"
#include "editors/common/remembered_widths.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "editors/lnb_fav_options/fav_list_view.h"
#include "framework/document.h"
#include "res/resource_ids.h"

#include <QResizeEvent>
#include <QSplitter>

#include <algorithm>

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
    // A wider window widens the channel list.
    m_wndSplitter->setStretchFactor(0, 1);
    m_wndSplitter->setStretchFactor(1, 0);
    m_wndSplitter->setStretchFactor(2, 0);
    m_wndSplitter->setSizes({650, 120, 200});
    connect(m_wndSplitter, &QSplitter::splitterMoved, this, [this] { StorePaneWidths(); });

    ReloadPanes();

    MapCommand(ID_FILE_CLOSE,
               [this] { GetDocument()->CloseFromScreen([this] { ReloadPanes(); }); });
}

CSplitterView::~CSplitterView()
{
    StorePaneWidths();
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
    if (!m_bLaidOut && size.width() > 0)
        LayOutPanes(size.width() + 4);
}

void CSplitterView::LayOutPanes(int nWidth)
{
    // First layout 650 / 120 / rest; with stored widths the favourite panes
    // get theirs and the channel list the rest. Widths that leave the
    // channel list too little room are not used.
    constexpr int kMinChannelList = 100;
    const int nSpace = nWidth - 2 * m_wndSplitter->handleWidth();
    int nFavList = 120;
    int nFavGroups = nSpace - 650 - nFavList;
    const QList<int> stored = editors::StoredWidths(kPaneWidthsEntry, 3);
    if (!stored.isEmpty() && nSpace - stored[1] - stored[2] >= kMinChannelList) {
        nFavList = stored[1];
        nFavGroups = stored[2];
    }
    if (nFavGroups < 1) {
        // A narrow window: the first layout as far as it goes.
        nFavGroups = 1;
    }
    m_wndSplitter->setSizes({std::max(nSpace - nFavList - nFavGroups, 1), nFavList, nFavGroups});
    m_bLaidOut = true;
}

void CSplitterView::StorePaneWidths()
{
    if (m_bLaidOut)
        editors::StoreWidths(kPaneWidthsEntry, m_wndSplitter->sizes());
}
