#include "editors/lnb_fav_options/fav_list_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "editors/common/list_drag.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

const QString kInvalidText = QStringLiteral("Unvalid data is selected");
const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");
constexpr int kServiceWidth = 120;

}  // namespace

CFavListView::CFavListView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(QStringLiteral("IDD_FAVLIST_FORM"));
    m_pList = new CRecordListCtrl(this);
    m_pList->setObjectName(QStringLiteral("IDC_FAVLIST"));
    m_pList->header()->setSectionsClickable(false);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { OnContextMenu(m_pList->viewport()->mapToGlobal(pt)); });

    m_timerUp.setInterval(kScrollPeriodMs);
    m_timerDown.setInterval(kScrollPeriodMs);
    connect(&m_timerUp, &QTimer::timeout, this, [this] { OnTimer(kTimerScrollUp); });
    connect(&m_timerDown, &QTimer::timeout, this, [this] { OnTimer(kTimerScrollDown); });

    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
}

CFavListView::~CFavListView()
{
    if (m_bDragging)
        releaseMouse();
}

void CFavListView::resizeEvent(QResizeEvent* pEvent)
{
    framework::View::resizeEvent(pEvent);
    m_pList->setGeometry(-2, -2, pEvent->size().width() + 4, pEvent->size().height() + 4);
}

// ----------------------------------------------------------------- updates

void CFavListView::OnInitialUpdate()
{
    framework::View::OnInitialUpdate();  // hint 0: the current group again
    m_pList->DeleteAllItems();
    if (!m_bColumnSet) {
        m_pList->InsertColumn(0, QStringLiteral("Service"), Qt::AlignLeft | Qt::AlignVCenter,
                              kServiceWidth);
        m_bColumnSet = true;
    }
}

void CFavListView::OnUpdate(framework::View*, int nHint)
{
    if (!g_db)
        return;
    if (nHint != 0)
        m_nCurGroup = nHint;
    ShowGroup();
}

void CFavListView::ShowGroup()
{
    m_pList->DeleteAllItems();
    // -1 (no groups) and 0 (none announced yet) are no group.
    if (m_nCurGroup > 0)
        m_pList->LoadFavListRows(m_nCurGroup);
}

bool CFavListView::IsTimerActive(int nId) const
{
    return nId == kTimerScrollUp ? m_timerUp.isActive() : m_timerDown.isActive();
}

// ----------------------------------------------------------------- removal

bool CFavListView::RemoveSelected(int* pRemoved)
{
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
        if (m_db.DeleteFavListEntry(static_cast<uint16_t>(m_nCurGroup),
                                    static_cast<uint16_t>(m_pList->GetItemData(r))) != 0)
            return false;
        ++*pRemoved;
        if (m_pList->DeleteItem(r))
            --r;  // the next row moved up to r
        else
            m_pList->SetRowSelected(r, false);
    }
    return true;
}

void CFavListView::OnDelete()
{
    if (!g_db)
        return;
    framework::WaitCursor wait;
    if (framework::MessageBoxes::Show(QStringLiteral("Do you want to remove from favorite list?"),
                                      framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) != IDYES)
        return;
    CDbTransaction txn;
    if (txn.Result() != 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    int nRemoved = 0;
    const bool bRemoved = RemoveSelected(&nRemoved);
    if (!bRemoved || txn.Commit() != 0) {
        // Nothing of this command stays in the file, and the list shows
        // the file again.
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(bRemoved ? kCanceledText : kInvalidText);
        ShowGroup();
        return;
    }
    wait.Restore();
    g_bModified = 1;
}

void CFavListView::OnDeleteKey()
{
    if (!g_db)
        return;
    if (framework::MessageBoxes::Show(
                QStringLiteral("Do you want to remove this favorite list from DB?"),
                framework::MbButtons::YesNo, framework::MbIcon::Question) != IDYES)
        return;
    int nRemoved = 0;
    const bool bRemoved = RemoveSelected(&nRemoved);
    // Entries removed before a failure are gone from the file too.
    if (nRemoved > 0)
        g_bModified = 1;
    if (!bRemoved)
        framework::MessageBoxes::Show(kInvalidText);
}

// ------------------------------------------------------------ context menu

void CFavListView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    menu.AddItem(ID_EDIT_ADD, QStringLiteral("Add"));
    menu.AddItem(ID_EDIT_EDIT, QStringLiteral("Edit\tSpace"));
    menu.AddItem(ID_EDIT_DELETE, QStringLiteral("Delete\tDel"));
    menu.AddSeparator();
    menu.AddItem(ID_RENUMBER, QStringLiteral("Renumber"));
    menu.EnableItem(ID_RENUMBER, false);
    menu.EnableItem(ID_EDIT_EDIT, false);
    menu.EnableItem(ID_EDIT_ADD, false);
    if (!g_db)
        menu.EnableItem(ID_EDIT_DELETE, false);
    menu.Track(ptGlobal, this);
}

// ------------------------------------------------------------------ events

bool CFavListView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
            OnDeleteKey();
            return true;
        }
    } else if (pWatched == m_pList->viewport()) {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress: {
            const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            m_nPressRow = -1;
            if (pMouse->button() != Qt::LeftButton)
                break;
            const QPoint pt = pMouse->position().toPoint();
            m_nPressRow = m_pList->RowAt(pt);
            m_ptPress = pt;
            // A press on a selected row keeps the selection until the
            // button comes up without a drag, as a report list does.
            m_bPressOnSelected = m_nPressRow >= 0 && m_pList->IsRowSelected(m_nPressRow) &&
                                 pMouse->modifiers() == Qt::NoModifier;
            if (m_bPressOnSelected) {
                m_pList->setFocus();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (m_nPressRow >= 0 && !m_bDragging && (pMouse->buttons() & Qt::LeftButton) &&
                (pMouse->position().toPoint() - m_ptPress).manhattanLength() >=
                        QApplication::startDragDistance()) {
                const int nRow = m_nPressRow;
                m_nPressRow = -1;
                BeginDrag(nRow, pMouse->globalPosition().toPoint());
                return true;
            }
            // A press on a row starts a drag, never a sweep of the selection.
            if (m_nPressRow >= 0 && (pMouse->buttons() & Qt::LeftButton))
                return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_bPressOnSelected && m_nPressRow >= 0) {
                for (int r = m_pList->GetNextSelectedRow(-1); r >= 0;
                     r = m_pList->GetNextSelectedRow(r))
                    m_pList->SetRowSelected(r, r == m_nPressRow);
            }
            m_nPressRow = -1;
            m_bPressOnSelected = false;
            break;
        default:
            break;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

// ----------------------------------------------------------- drag and drop

void CFavListView::BeginDrag(int nRow, const QPoint& ptGlobal)
{
    m_nDragIndex = nRow;
    const QRect rect = m_pList->GetRowRect(nRow).intersected(m_pList->viewport()->rect());
    QPixmap image(rect.size().expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    if (!rect.isEmpty())
        m_pList->viewport()->render(&image, QPoint(), QRegion(rect), QWidget::DrawChildren);
    m_pDragImage = list_drag::MakeImageWindow(image, ptGlobal);
    m_nDropIndex = -1;
    m_pDropWnd = m_pList->viewport();
    m_ptDrop = m_pDropWnd->mapFromGlobal(ptGlobal);
    m_bDragging = true;
    grabMouse();
}

void CFavListView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bDragging)
        DragMove(pEvent->globalPosition().toPoint());
    framework::View::mouseMoveEvent(pEvent);
}

void CFavListView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_bDragging && pEvent->button() == Qt::LeftButton) {
        EndDrag(pEvent->globalPosition().toPoint());
        return;
    }
    framework::View::mouseReleaseEvent(pEvent);
}

void CFavListView::SetTimer(int nId, bool bRun)
{
    QTimer& timer = nId == kTimerScrollUp ? m_timerUp : m_timerDown;
    if (bRun && !timer.isActive())
        timer.start();
    else if (!bRun)
        timer.stop();
}

void CFavListView::DragMove(const QPoint& ptGlobal)
{
    if (m_pDragImage) {
        m_pDragImage->move(ptGlobal - list_drag::kHotSpot);
        m_pDragImage->hide();
    }
    QWidget* pWnd = list_drag::WindowFromPoint(ptGlobal);
    if (pWnd != m_pDropWnd)
        m_nDropIndex = -1;
    m_pDropWnd = pWnd;
    if (pWnd)
        m_ptDrop = pWnd->mapFromGlobal(ptGlobal);
    if (pWnd && pWnd == m_pList->viewport()) {
        m_nDropIndex = m_pList->RowAt(m_ptDrop);
        const int nTop = m_pList->GetTopIndex();
        const int nPage = m_pList->GetCountPerPage();
        const int nLast = nTop + nPage - 1;
        SetTimer(kTimerScrollUp, m_nDropIndex >= 0 && m_nDropIndex == nTop && nTop != 0);
        SetTimer(kTimerScrollDown, m_nDropIndex >= 0 && m_nDropIndex == nLast &&
                                           nLast != m_pList->GetItemCount() - 1);
    } else {
        SetTimer(kTimerScrollUp, false);
        SetTimer(kTimerScrollDown, false);
    }
    if (m_pDragImage)
        m_pDragImage->show();
}

void CFavListView::OnTimer(int nId)
{
    if (!m_bDragging) {
        SetTimer(nId, false);
        return;
    }
    if (m_pDragImage)
        m_pDragImage->hide();
    const int nTop = m_pList->GetTopIndex();
    const int nPage = m_pList->GetCountPerPage();
    if (nId == kTimerScrollUp)
        m_pList->EnsureRowVisible(nTop - 1);
    else
        m_pList->EnsureRowVisible(nTop + nPage);
    m_pList->viewport()->update();
    if (m_pDragImage)
        m_pDragImage->show();
}

void CFavListView::EndDrag(const QPoint& ptGlobal)
{
    // The release point is where the row lands.
    DragMove(ptGlobal);
    releaseMouse();
    m_bDragging = false;
    m_pDragImage.reset();
    SetTimer(kTimerScrollUp, false);
    SetTimer(kTimerScrollDown, false);
    if (m_pDropWnd != m_pList->viewport())
        return;
    const int nCount = m_pList->GetItemCount();
    if (m_nDragIndex < 0 || m_nDragIndex >= nCount)
        return;
    // The list may have scrolled since the last move.
    if (m_nDragIndex < m_nDropIndex)
        m_nDropIndex = m_pList->RowAt(m_ptDrop);
    if (m_nDropIndex < 0)
        m_nDropIndex = nCount - 1;  // below the last row
    const int nDragId = m_pList->GetItemData(m_nDragIndex);
    const int nDropId = m_pList->GetItemData(m_nDropIndex);
    {
        // Both entries change places or neither does.
        CDbTransaction txn;
        if (txn.Result() != 0 ||
            m_db.SwapFavListSeq(static_cast<uint16_t>(nDragId), static_cast<uint16_t>(nDropId)) <
                    0 ||
            txn.Commit() != 0) {
            txn.Rollback();
            framework::MessageBoxes::Show(kCanceledText);
            ShowGroup();
            return;
        }
    }
    const QString strDragText = m_pList->GetItemText(m_nDragIndex, 0);
    m_pList->SetItemText(m_nDragIndex, 0, m_pList->GetItemText(m_nDropIndex, 0));
    m_pList->SetItemData(m_nDragIndex, nDropId);
    m_pList->SetItemText(m_nDropIndex, 0, strDragText);
    m_pList->SetItemData(m_nDropIndex, nDragId);
    g_bModified = 1;
}
