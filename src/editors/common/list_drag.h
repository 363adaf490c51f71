#pragma once
// What the editor lists' drags share, on top of framework::DragHelper: the
// press that may start a drag of the selected rows, the click it turns into
// without a drag, the autoscroll of a list, and the drop mark in a tree.

#include "framework/drag_helper.h"

#include <QPoint>

class CRecordListCtrl;
class QTreeWidget;
class QTreeWidgetItem;

namespace list_drag {

// The drag client part of a list whose selected rows are dragged together
// (the channel list, the favourite list). A press on a row may start a drag;
// a press on a selected row without modifier keys keeps the selection until
// the button comes up (the list gets the keyboard), and without a drag the
// release selects that row alone; a press on any other row is the list's to
// select first. The autoscroll timers scroll the list a row at a time. The
// view supplies the drag's start (OnRowDragStart, which calls Begin), what
// the pointer is over and the drop.
class RowDragClient : public framework::DragClient {
protected:
    // Watches pList's rows for drags run by drag (in the view's constructor).
    void WatchRows(framework::DragHelper& drag, CRecordListCtrl* pList);
    // After a press on row nRow the pointer went the start-drag distance.
    virtual void OnRowDragStart(int nRow, const QPoint& ptGlobal) = 0;

    framework::DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers) override;
    bool OnSourceClick(const QPoint& ptPress) override;
    void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal) override;
    void OnDragScroll(int nTimerId) override;

private:
    CRecordListCtrl* m_pRows = nullptr;
};

// The helper's autoscroll rule on list, for the drop row nDropRow.
void AutoScroll(framework::DragHelper& drag, const CRecordListCtrl& list, int nDropRow);

// One row of list scrolled into sight for the helper's timer nTimerId: the
// row above the first visible one (kScrollUpTimer) or below the last
// (kScrollDownTimer). False when there is none.
bool ScrollOneRow(CRecordListCtrl& list, int nTimerId);

// Marks pItem (or nothing) as a tree's drop target: the one item painted in
// the highlight colours. The group tree marks the group it drags over this
// way, and so does the channel list.
void SetDropHighlight(QTreeWidget* pTree, QTreeWidgetItem* pItem);
QTreeWidgetItem* DropHighlight(QTreeWidget* pTree);

}  // namespace list_drag
