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
#include "framework/view.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>

class CRecordListCtrl;
class QLabel;

class CFavListView : public framework::View {
    Q_OBJECT
public:
    explicit CFavListView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CFavListView() override;

    void OnInitialUpdate() override;                              // Set up
    void OnUpdate(framework::View* pSender, int nHint) override;  // Show group

    CRecordListCtrl* ListCtrl() const { return m_pList; }
    int CurGroup() const { return m_nCurGroup; }
    bool IsDragging() const { return m_bDragging; }
    bool IsTimerActive(int nId) const;

    void OnDelete();  // the Delete command

    // Timer ids of the automatic scrolling while a row is dragged.
    static constexpr int kTimerScrollUp = 1;
    static constexpr int kTimerScrollDown = 3;
    static constexpr int kScrollPeriodMs = 33;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    void ShowGroup();
    void OnDeleteKey();
    // Deletes the selected entries from the top; false after a failure.
    bool RemoveSelected(int* pRemoved);
    void OnContextMenu(const QPoint& ptGlobal);

    void BeginDrag(int nRow, const QPoint& ptGlobal);
    void DragMove(const QPoint& ptGlobal);
    void OnTimer(int nId);
    void EndDrag(const QPoint& ptGlobal);
    void SetTimer(int nId, bool bRun);

    CRecordListCtrl* m_pList = nullptr;
    CChannelDb m_db;
    int m_nCurGroup = 0;
    bool m_bColumnSet = false;

    // Drag state.
    bool m_bDragging = false;
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
    QPointer<QWidget> m_pDropWnd;
    QPoint m_ptDrop;
    std::unique_ptr<QLabel> m_pDragImage;
    QTimer m_timerUp;
    QTimer m_timerDown;
    int m_nPressRow = -1;
    bool m_bPressOnSelected = false;
    QPoint m_ptPress;
};
