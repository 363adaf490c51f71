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
#include "db/order_source.h"
#include "editors/channels/channel_filter.h"
#include "editors/common/list_drag.h"
#include "framework/drag_helper.h"
#include "framework/view.h"

#include <QPoint>
#include <QString>

#include <vector>

class CRecordListCtrl;
class QLineEdit;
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

    // The filter box above the list (Ctrl+F shows and focuses it, Escape
    // clears and hides it): rows whose service, provider or satellite do not
    // contain its text are hidden, never removed. Commands act on the
    // selected rows that are visible; Renumber still numbers every row.
    QLineEdit* FilterBox() const { return m_pFilter; }
    void ShowFilter();
    void ClearFilter();
    bool IsFilterActive() const { return m_filter.IsActive(); }
    int VisibleRowCount() const { return m_nVisibleRows; }

    // Keyboard moves of the selected visible rows, in the list only (as a
    // drag inside the list): one place up or down past the next visible
    // row, to the top or the bottom of the whole list, or so that the
    // first of them lands at a 1-based position of the whole list.
    void MoveSelectedUp();
    void MoveSelectedDown();
    void MoveSelectedToTop();
    void MoveSelectedToBottom();
    void MoveSelectedToPosition(int nPosition);
    void OnMoveToPosition();  // asks for the position

    // Format > Export: the rows as shown (the visible ones, in list order)
    // to a CSV file the user names.
    void OnExportCsv();
    bool ExportCsv(const QString& strPath);
    // File > Import > Channel order from CSV...: the list takes the file's
    // order (rows matched by ch_id, else by tuning and name); rows the file
    // does not name follow in their present order. A file that cannot be
    // used is refused with its line and what is wrong; nothing changes.
    void OnImportCsv();
    bool ImportCsv(const QString& strPath);
    // File > Import > Order from another database...: the listed channels
    // take the order of their matches in the reference (the others follow),
    // after a summary the user applies; Renumber is asked at once, and the
    // reference's favourite groups can be copied.
    void OnImportOrderFromDb();
    bool ImportOrderFromDb(const QString& strPath);

    // True while the list's order is not the file's (the numbers shown in
    // column 0, which are the file's ch_order, do not rise from row to row).
    bool IsOrderUnsaved() const;
    // The last text this view put in the status bar's message pane.
    const QString& StatusText() const { return m_strStatus; }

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
    void ApplyFilter();
    // The order keys of every row (from the open file, by the row's ch_id).
    std::vector<OrderChannel> RowKeys();
    // Copies the reference's groups and their matched channels; false
    // after telling the user it failed (nothing copied).
    bool CopyFavGroups(const std::vector<OrderFavGroup>& groups);
    void LayOut();
    // Puts the rows in a new order (row i becomes the row at order[i]) and
    // shows the first selected row.
    void ApplyMove(const std::vector<int>& order);
    // Says in the status bar when the order stops or starts being the
    // file's (bAlways: says it again even when nothing changed).
    void UpdateOrderStatus(bool bAlways = false);
    void SetStatus(const QString& strText);
    void OnContextMenu(const QPoint& ptGlobal);
    void OnHeaderClick(int nColumn);
    void SetSortArrow(int nColumn, bool bAscending);

    bool FavGroupExists(int nGrpId);
    void OnRowDragStart(int nRow, const QPoint& ptGlobal) override;
    void OnDragLeave(const framework::DragTarget& previous) override;
    void OnDragOver(const framework::DragTarget& target) override;
    void OnDrop(const framework::DragTarget& target) override;

    QLineEdit* m_pFilter = nullptr;
    CChannelFilter m_filter;
    int m_nVisibleRows = 0;
    bool m_bOrderUnsaved = false;
    QString m_strStatus;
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
