#pragma once
// CFavListView: the channels of one favourite group (form 168, list 1043),
// between the channel list and the group tree. One column "Service"; each
// row carries its entry's FAVList_ID as item data. The view shows the group
// the tree announced last (a non-zero hint; 0 shows the same group again),
// removes entries (Delete command in one transaction, Delete key with its
// own question) and exchanges two entries' places by dragging one onto the
// other. Channels dropped here from the channel list are added by that view.
//
// Command 32778 Delete is in the view's table.

#include "db/channel_db.h"
#include "editors/common/list_drag.h"
#include "framework/drag_helper.h"
#include "framework/view.h"

#include <QPoint>

class CRecordListCtrl;

class CFavListView : public framework::View, private list_drag::RowDragClient {
    Q_OBJECT
public:
    explicit CFavListView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CFavListView() override;

    void OnInitialUpdate() override;                              // Set up
    void OnUpdate(framework::View* pSender, int nHint) override;  // Show group

    CRecordListCtrl* ListCtrl() const { return m_pList; }
    int CurGroup() const { return m_nCurGroup; }
    bool IsDragging() const { return m_drag.IsDragging(); }
    bool IsTimerActive(int nId) const { return m_drag.IsScrollTimerActive(nId); }

    void OnDelete();  // the Delete command

    // Timer ids of the automatic scrolling while a row is dragged.
    static constexpr int kTimerScrollUp = framework::DragHelper::kScrollUpTimer;
    static constexpr int kTimerScrollDown = framework::DragHelper::kScrollDownTimer;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ShowGroup();
    void OnDeleteKey();
    // Deletes the selected entries from the top; false after a failure.
    bool RemoveSelected(int* pRemoved);
    void OnContextMenu(const QPoint& ptGlobal);

    // Row drag: one entry dropped on another changes places with it.
    void OnRowDragStart(int nRow, const QPoint& ptGlobal) override;
    void OnDragOver(const framework::DragTarget& target) override;
    void OnDrop(const framework::DragTarget& target) override;

    CRecordListCtrl* m_pList = nullptr;
    CChannelDb m_db;
    int m_nCurGroup = 0;
    bool m_bColumnSet = false;

    framework::DragHelper m_drag{this, this};
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
};
