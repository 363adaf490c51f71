#pragma once
// CLNBView: the LNB screen (form 171). For each of the receiver's two tuners
// up to 20 LNB slots, one per position of the antenna switch, and the
// tuners' connection type. The slots are read when the view loads, changed
// in memory (Edit LNB dialog, Clear, "=>", the connection buttons, the
// switch type) and written to LNBInfo only by "SAVE", in one transaction.
//
// Hosting: construct it with the application's document and a parent; the
// host runs OnInitialUpdate(). Commands 32775 Edit and 32778 Delete are in
// the view's table, and File Close (57602) runs the screen's close.

#include "db/channel_db.h"
#include "db/records.h"
#include "framework/view.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CRecordListCtrl;
class CSwitchTypeSpin;
class QGroupBox;
class QPushButton;
class QRadioButton;

class CLNBView : public framework::View {
    Q_OBJECT
public:
    static constexpr int kSlots = 20;  // slots per tuner
    static constexpr int kTuners = 2;

    explicit CLNBView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CLNBView() override;

    void OnInitialUpdate() override;

    // The handlers, as the buttons, keys and commands run them.
    void OnTuner(int nTuner);
    void OnConnection(int nConnection);  // 0 "Seperated", 1 "Loop Thru"
    void OnChangeSwitchType();
    void OnCopyTuner();
    void OnEdit();
    void OnDelete();
    void OnSave();
    void OnClose();

    // State, for tests.
    CRecordListCtrl* ListCtrl() const { return m_pList; }
    const LnbRecord& Slot(int nTuner, int nSlot) const { return m_slots[nTuner][nSlot]; }
    int SlotCount(int nTuner) const { return m_nCount[nTuner]; }
    int CurrentTuner() const { return m_nCurTuner; }
    uint32_t ChangeCount() const { return m_nChanges; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void ShowTuner(int nTuner);
    void LoadTuner(int nTuner);
    // DeleteAllLnbs and one InsertLnb per slot in use, all or nothing.
    bool WriteSlots();
    // Reads the switch type from the edit; false (after telling the user)
    // when it holds no number. A number outside 0..20 is told and clamped.
    bool ReadSwitchType(int* pValue);
    void OnContextMenu(const QPoint& ptGlobal);

    CChannelDb m_db;
    std::array<std::array<LnbRecord, kSlots>, kTuners> m_slots{};
    std::array<int, kTuners> m_nCount{};
    // Rows a tuner holds beyond the 20 the screen shows: written back as
    // they were read, so that a save never drops them.
    std::array<std::vector<LnbRecord>, kTuners> m_overflow;
    int16_t m_nCurTuner = 0;
    int m_nSwitchType = 0;
    uint32_t m_nChanges = 0;
    bool m_bFirstInit = true;
    bool m_bInSwitchChange = false;

    QGroupBox* m_pGroup = nullptr;
    QRadioButton* m_pSeparated = nullptr;
    QRadioButton* m_pLoopThru = nullptr;
    QPushButton* m_pTuner1 = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pTuner2 = nullptr;
    CSwitchTypeSpin* m_pSwitchType = nullptr;
    CRecordListCtrl* m_pList = nullptr;
    QPushButton* m_pSave = nullptr;
};
