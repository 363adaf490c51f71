#pragma once
// CVelmoraView: the channel list of the channel screen (form 101, list 1044).
// It lists every channel of the open database and starts every channel edit:
// add, edit and delete through the Edit Channel dialog, renumbering, and the
// header-click sort. Every change except a reordering goes to the database
// at once; the list order reaches the database through Renumber.
//
// Hosting: construct it with the application's document and a parent
// (CVelmoraView(pDoc, pParent)); the host runs OnInitialUpdate() like any
// framework view. Commands 32774 Add, 32775 Edit, 32778 Delete and 32788
// Renumber are in the view's command table, so the frame routes them here
// while it is the active view.

#include "db/channel_db.h"
#include "editors/common/list_drag.h"
#include "framework/drag_helper.h"
#include "framework/view.h"

#include <QPoint>
#include <QString>

class CRecordListCtrl;
class QTreeWidget;
class QTreeWidgetItem;
struct ChannelRecord;

class CVelmoraView : public framework::View, private list_drag::RowDragClient {
    Q_OBJECT
public:
    explicit CVelmoraView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CVelmoraView() override;

    void OnInitialUpdate() override;
    void OnUpdate(framework::View* pSender, int nHint) override;

    // Edits the channel of a row, or adds one for row -1.
    void EditChannelRow(int nRow);
    // Rewrites the texts of an existing row (item data stays).
    void UpdateChannelRow(int nRow, const ChannelRecord& rec);

    // Every character a decimal digit (an empty text counts as digits).
    static bool IsAllDigits(const QString& strText);

    CRecordListCtrl* ListCtrl() const { return m_pList; }
    int CurFavGroup() const { return m_nCurFavGroup; }
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending; }

    void OnEdit();
    void OnAdd();
    void OnDelete();
    void OnRenumber();

    // Drag and drop of channel rows: onto a favourite group of the group
    // tree, onto the favourite list (the group m_nCurFavGroup), or within
    // the list itself (the rows move; Renumber writes the order). The
    // target is told by its kind: a tree, the one-column list, this list.
    static constexpr int kTimerScrollUp = framework::DragHelper::kScrollUpTimer;
    static constexpr int kTimerScrollDown = framework::DragHelper::kScrollDownTimer;
    bool IsDragging() const { return m_drag.IsDragging(); }
    bool IsTimerActive(int nId) const { return m_drag.IsScrollTimerActive(nId); }
    void DropOnGroupTree(QTreeWidget* pTree);
    void DropOnList(CRecordListCtrl* pList);
    // Adds the selected channels to group nGroup in one transaction; a
    // channel already there is reported and skipped, a failure undoes the
    // whole drop. False after a failure.
    bool DropOnGroup(int nGroup);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnContextMenu(const QPoint& ptGlobal);
    void OnHeaderClick(int nColumn);
    void SetSortArrow(int nColumn, bool bAscending);

    bool FavGroupExists(int nGrpId);
    void OnRowDragStart(int nRow, const QPoint& ptGlobal) override;
    void OnDragLeave(const framework::DragTarget& previous) override;
    void OnDragOver(const framework::DragTarget& target) override;
    void OnDrop(const framework::DragTarget& target) override;

    CRecordListCtrl* m_pList = nullptr;
    CChannelDb m_db;
    bool m_bFirstInit = true;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    int m_nCurFavGroup = -1;  // group that drops on the favourite list go to; -1 none

    // Drag state.
    framework::DragHelper m_drag{this, this};
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
    QPoint m_ptDrop;  // in the viewport coordinates of the list below
    QTreeWidgetItem* m_hDropItem = nullptr;
};
