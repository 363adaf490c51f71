/*
 * Implements the row-drag client that the editor lists share, plus free helpers for autoscroll and
 * the tree's drop mark. WatchRows must run first: it stores the list that every later press, click
 * and scroll callback reads, and registers that list's viewport with the drag helper. The helper
 * then calls OnSourcePress on a press, OnSourceClick when the button comes up without a drag, and
 * OnSourceDragStart once the pointer has moved far enough.
 */
#include "editors/common/list_drag.h"

#include "editors/common/record_list_ctrl.h"

#include <QTreeWidget>

namespace list_drag {

void RowDragClient::WatchRows(framework::DragHelper& drag, CRecordListCtrl* pList)
{
    m_pRows = pList;
    drag.WatchSource(pList->viewport());
}

framework::DragPress RowDragClient::OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers)
{
    const int nRow = m_pRows->RowAt(pt);
    if (nRow < 0)
        return framework::DragPress::kNone;
    // A press on an unselected row, or with Ctrl or Shift held, only arms the drag and leaves the
    // selection to the list's own click handling.
    if (!m_pRows->IsRowSelected(nRow) || modifiers != Qt::NoModifier)
        return framework::DragPress::kArm;
    m_pRows->setFocus();
    return framework::DragPress::kArmAndTake;
}

bool RowDragClient::OnSourceClick(const QPoint& ptPress)
{
    const int nRow = m_pRows->RowAt(ptPress);
    // Every selected row except the one under the press is deselected; a press that fell outside
    // every row (-1) clears the whole selection.
    for (int r = m_pRows->GetNextSelectedRow(-1); r >= 0; r = m_pRows->GetNextSelectedRow(r))
        m_pRows->SetRowSelected(r, r == nRow);
    return false;
}

void RowDragClient::OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal)
{
    OnRowDragStart(m_pRows->RowAt(ptPress), ptGlobal);
}

void RowDragClient::OnDragScroll(int nTimerId)
{
    ScrollOneRow(*m_pRows, nTimerId);
}

void AutoScroll(framework::DragHelper& drag, const CRecordListCtrl& list, int nDropRow)
{
    drag.AutoScroll(nDropRow, list.GetTopIndex(), list.GetCountPerPage(), list.GetItemCount());
}

bool ScrollOneRow(CRecordListCtrl& list, int nTimerId)
{
    const int nTop = list.GetTopIndex();
    // Example: top row 10 and 20 rows per page: the up timer asks for row 9, the down timer for
    // row 30.
    const int nRow = nTimerId == framework::DragHelper::kScrollUpTimer
                             ? nTop - 1
                             : nTop + list.GetCountPerPage();
    if (nRow < 0 || nRow >= list.GetItemCount())
        return false;
    list.EnsureRowVisible(nRow);
    list.viewport()->update();
    return true;
}

void SetDropHighlight(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    if (!pTree)
        return;
    // An item counts as marked only by its set background role, so clearing every other item keeps
    // at most one marked and lets DropHighlight find it by that role alone.
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        if (*it != pItem && (*it)->data(0, Qt::BackgroundRole).isValid()) {
            (*it)->setData(0, Qt::BackgroundRole, QVariant());
            (*it)->setData(0, Qt::ForegroundRole, QVariant());
        }
    }
    if (pItem) {
        pItem->setBackground(0, pTree->palette().brush(QPalette::Highlight));
        pItem->setForeground(0, pTree->palette().brush(QPalette::HighlightedText));
    }
}

QTreeWidgetItem* DropHighlight(QTreeWidget* pTree)
{
    if (!pTree)
        return nullptr;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        if ((*it)->data(0, Qt::BackgroundRole).isValid())
            return *it;
    }
    return nullptr;
}

}  // namespace list_drag
