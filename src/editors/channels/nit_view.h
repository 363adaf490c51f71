#pragma once
// CNITView: the "NIT Edit" screen (form 173). The satellites on the left
// (list 1008, 216 px wide), the transponders of the clicked satellite on the
// right (list 1009). Satellites and transponders are added, edited and
// deleted through CEditSatDlg and CEditNitDlg, and satellites change places
// by dragging them inside their list; every change goes to the database at
// once.
//
// Hosting: construct it with the application's document; the host runs
// OnInitialUpdate(). Commands 32774 Add, 32775 Edit, 32778 Delete act on
// the list the context menu was last opened over (m_nContextList); 57602
// File Close runs the document's close for a screen.
//
// Dropping several selected satellites: they take, in their order, the
// consecutive rows from the drop row on, and the satellites that stood
// there take the rows the dragged ones left, in their order. With one
// satellite that is a plain exchange of two; nobody else moves. The whole
// drop is one transaction; the list always shows the file's SAT_seq order.

#include "framework/drag_helper.h"
#include "framework/view.h"

#include "db/channel_db.h"

#include <QPoint>

#include <vector>

class CRecordListCtrl;
struct SatRecord;
struct TpRecord;

class CNITView : public framework::View, private framework::DragClient {
    Q_OBJECT
public:
    // Values of m_nContextList and arguments of DeleteSelectedRecords.
    static constexpr int kNoList = 0;
    static constexpr int kSatelliteList = 1;
    static constexpr int kTpList = 2;

    // Width of the satellite list.
    static constexpr int kSatListWidth = 216;
    // A drop below the starting row looks this far below the pointer.
    static constexpr int kDropOffset = 10;

    explicit CNITView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CNITView() override;

    void OnInitialUpdate() override;

    // Row r, or -1 for a new record.
    void EditSatelliteRow(int nRow);
    void EditTpRow(int nRow);
    void UpdateSatelliteRow(int nRow, const SatRecord& rec);
    void UpdateTpRow(int nRow, const TpRecord& rec);
    // kSatelliteList or kTpList; anything else deletes nothing.
    void DeleteSelectedRecords(int nList);
    void DropSatellites();

    void OnAdd();
    void OnEdit();
    void OnDelete();

    CRecordListCtrl* SatList() const { return m_pSatList; }
    CRecordListCtrl* TpList() const { return m_pTpList; }
    int ContextList() const { return m_nContextList; }
    bool IsDragging() const { return m_drag.IsDragging(); }
    bool IsScrollingUp() const
    {
        return m_drag.IsScrollTimerActive(framework::DragHelper::kScrollUpTimer);
    }
    bool IsScrollingDown() const
    {
        return m_drag.IsScrollTimerActive(framework::DragHelper::kScrollDownTimer);
    }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Layout();
    void ShowTransponders();
    void ClearTransponders();
    void OnContextMenu(const QPoint& ptGlobal);
    bool HandleListKey(int nList, int nKey);
    void SelectOnly(int nRow);

    // The satellite drag.
    framework::DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers) override;
    bool OnSourceClick(const QPoint& ptPress) override;
    void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal) override;
    void OnDragOver(const framework::DragTarget& target) override;
    void OnDragScroll(int nTimerId) override;
    void OnDrop(const framework::DragTarget& target) override;
    bool WriteSatelliteOrder(const std::vector<int>& order);
    void ReloadSatellites();

    CRecordListCtrl* m_pSatList = nullptr;
    CRecordListCtrl* m_pTpList = nullptr;
    CChannelDb m_db;
    bool m_bFirstInit = true;
    int m_nContextList = kNoList;
    int m_nTpSatId = 0;  // the satellite whose transponders are shown; 0 none

    // Drag state.
    framework::DragHelper m_drag{this, this};
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
    QPoint m_ptDrop;  // in the satellite list's viewport coordinates
};
