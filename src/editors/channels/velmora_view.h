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
#include "framework/view.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class CRecordListCtrl;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
struct ChannelRecord;

class CVelmoraView : public framework::View {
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
    // Sets or clears Locked, Scrambled, Hide and the type TV/Radio of every
    // selected channel (the Set Flags dialog), in one transaction.
    void OnSetFlags();

    // Drag and drop of channel rows: onto a favourite group of the group
    // tree, onto the favourite list (the group m_nCurFavGroup), or within
    // the list itself (the rows move; Renumber writes the order). The
    // target is told by its kind: a tree, the one-column list, this list.
    static constexpr int kTimerScrollUp = 1;
    static constexpr int kTimerScrollDown = 3;
    static constexpr int kScrollPeriodMs = 33;
    bool IsDragging() const { return m_bDragging; }
    bool IsTimerActive(int nId) const;
    void DropOnGroupTree(QTreeWidget* pTree);
    void DropOnList(CRecordListCtrl* pList);
    // Adds the selected channels to group nGroup in one transaction; a
    // channel already there is reported and skipped, a failure undoes the
    // whole drop. False after a failure.
    bool DropOnGroup(int nGroup);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    void OnContextMenu(const QPoint& ptGlobal);
    void OnHeaderClick(int nColumn);
    void SetSortArrow(int nColumn, bool bAscending);

    bool FavGroupExists(int nGrpId);
    bool OnListMouse(QEvent* pEvent);
    void BeginDrag(int nRow, const QPoint& ptGlobal);
    void DragMove(const QPoint& ptGlobal);
    void OnTimer(int nId);
    void EndDrag(const QPoint& ptGlobal);
    void SetTimer(int nId, bool bRun);

    CRecordListCtrl* m_pList = nullptr;
    CChannelDb m_db;
    bool m_bFirstInit = true;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    int m_nCurFavGroup = -1;  // group that drops on the favourite list go to; -1 none

    // Drag state.
    bool m_bDragging = false;
    std::unique_ptr<QLabel> m_pDragImage;
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
    QPointer<QWidget> m_pDropWnd;
    QPoint m_ptDrop;
    QTreeWidgetItem* m_hDropItem = nullptr;
    QTimer m_timerUp;
    QTimer m_timerDown;
    int m_nPressRow = -1;
    bool m_bPressOnSelected = false;
    QPoint m_ptPress;
};
