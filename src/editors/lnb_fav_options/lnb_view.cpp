/*
 * Runs the LNB screen. OnInitialUpdate reads each tuner's rows through m_db into up to 20
 * in-memory slots plus an overflow list, and ShowTuner appends the shown tuner's slots to the list
 * control. The buttons, keys and commands then change only these slots; OnEdit, OnDelete,
 * OnCopyTuner and OnConnection also raise m_nChanges. OnSave hands the slots and the overflow to
 * WriteSlots, which replaces the whole table inside one transaction.
 */
#include "editors/lnb_fav_options/lnb_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "editors/common/edit_menu.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/edit_lnb_dlg.h"
#include "editors/lnb_fav_options/switch_type_spin.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSwitchTypeMin = 0;
// The switch type is the number of slots in use, so its range is tied to kSlots: 0 to 20.
constexpr int kSwitchTypeMax = CLNBView::kSlots;

const QString kIntegerMessage = QStringLiteral("Please enter an integer.");
const QString kSaveFailedMessage =
        QStringLiteral("Failed to save the LNB settings to DB! Nothing was changed.");

// With the constants above this reads "between 0 and 20".
QString RangeMessage(int nLow, int nHigh)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(nLow).arg(nHigh);
}

}  // namespace

CLNBView::CLNBView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_LNB_FORM));
    setFocusPolicy(Qt::ClickFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(this->font().pointSize());
    setFont(font);

    m_pGroup = new QGroupBox(QStringLiteral("LNB Setting"), this);
    m_pSeparated = new QRadioButton(QStringLiteral("Seperated"), m_pGroup);
    m_pSeparated->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_SEPERATED));
    m_pLoopThru = new QRadioButton(QStringLiteral("Loop Thru"), m_pGroup);
    m_pLoopThru->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_LOOP_THRU));
    // Both may be clear (a file without LNB rows), so the view sets them.
    m_pSeparated->setAutoExclusive(false);
    m_pLoopThru->setAutoExclusive(false);
    m_pTuner1 = new QPushButton(QStringLiteral("Tuner1"), m_pGroup);
    m_pTuner1->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_TUNER1));
    m_pTuner1->setFlat(true);
    m_pCopy = new QPushButton(QStringLiteral("=>"), m_pGroup);
    m_pCopy->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_COPY));
    m_pTuner2 = new QPushButton(QStringLiteral("Tuner2"), m_pGroup);
    m_pTuner2->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_TUNER2));
    m_pTuner2->setFlat(true);
    m_pSwitchType = new CSwitchTypeSpin(m_pGroup);
    m_pSwitchType->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_SWITCH_SPIN));
    m_pSwitchType->Edit()->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_SWITCH_TYPE));
    m_pSwitchType->setMinimumWidth(60);
    m_pList = new CRecordListCtrl(m_pGroup);
    m_pList->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_LIST));
    // With no context menu of its own, the list defers right clicks to its parents, so they reach
    // this view's contextMenuEvent.
    m_pList->setContextMenuPolicy(Qt::NoContextMenu);
    // Key presses arrive at the list itself, but double clicks arrive at its viewport, so both
    // must be filtered.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    m_pSave = new QPushButton(QStringLiteral("SAVE"), m_pGroup);
    m_pSave->setObjectName(VELMORA_OBJECT_NAME(IDC_LNB_SAVE));

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(new QLabel(QStringLiteral("Connection :"), m_pGroup));
    pTop->addWidget(m_pSeparated);
    pTop->addWidget(m_pLoopThru);
    pTop->addSpacing(24);
    pTop->addWidget(m_pTuner1);
    pTop->addWidget(m_pCopy);
    pTop->addWidget(m_pTuner2);
    pTop->addSpacing(24);
    pTop->addWidget(new QLabel(QStringLiteral("Switch Type :"), m_pGroup));
    pTop->addWidget(m_pSwitchType);
    pTop->addStretch(1);
    auto* pBottom = new QHBoxLayout;
    pBottom->addStretch(1);
    pBottom->addWidget(m_pSave);
    auto* pGroupLayout = new QVBoxLayout(m_pGroup);
    pGroupLayout->addLayout(pTop);
    pGroupLayout->addWidget(m_pList, 1);
    pGroupLayout->addLayout(pBottom);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pGroup);

    connect(m_pTuner1, &QPushButton::clicked, this, [this] { OnTuner(0); });
    connect(m_pTuner2, &QPushButton::clicked, this, [this] { OnTuner(1); });
    connect(m_pSeparated, &QRadioButton::clicked, this, [this] { OnConnection(0); });
    connect(m_pLoopThru, &QRadioButton::clicked, this, [this] { OnConnection(1); });
    connect(m_pCopy, &QPushButton::clicked, this, [this] { OnCopyTuner(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    // textChanged fires for SetText as well as for typing, which is why OnChangeSwitchType guards
    // itself against re-entry.
    connect(m_pSwitchType->Edit(), &QLineEdit::textChanged, this, [this] { OnChangeSwitchType(); });

    MapCommand(ID_EDIT_EDIT, [this] { OnEdit(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
    MapCommand(ID_FILE_CLOSE, [this] { OnClose(); });
}

CLNBView::~CLNBView() = default;

// ----------------------------------------------------------- loading

void CLNBView::OnInitialUpdate()
{
    // OnInitialUpdate also runs again after the screen is closed, so every piece of state is reset
    // here rather than in the constructor.
    m_pSwitchType->SetSpinRange(kSwitchTypeMin, kSwitchTypeMax);
    m_pSeparated->setChecked(false);
    m_pLoopThru->setChecked(false);
    m_pList->DeleteAllItems();
    if (m_bFirstInit) {
        // The columns are added only on the first run; a second InsertColumnSet would add them
        // again.
        m_pList->InsertColumnSet(CRecordListCtrl::kColumnSetLnbs);
        // Rows are always selected whole.
        m_bFirstInit = false;
    }
    m_nCurTuner = 0;
    for (int t = 0; t < kTuners; ++t) {
        m_slots[t].fill(LnbRecord{});
        m_overflow[t].clear();
        m_nCount[t] = 0;
        if (g_db)
            LoadTuner(t);
    }

    // With no rows for either tuner, both connection buttons stay clear and Tuner2 is disabled.
    if (m_nCount[0] == 0 && m_nCount[1] == 0) {
        m_pTuner2->setEnabled(false);
    } else {
        // The connection comes from tuner 0's first slot, or tuner 1's first slot when tuner 0 is
        // empty. A nonzero value means Loop Thru, which disables Tuner2.
        const LnbRecord& first = m_nCount[0] > 0 ? m_slots[0][0] : m_slots[1][0];
        const bool bLoop = first.connection != 0;
        m_pLoopThru->setChecked(bLoop);
        m_pSeparated->setChecked(!bLoop);
        m_pTuner2->setEnabled(!bLoop);
    }
    ShowTuner(0);
}

// Splits what ListLnbs returns: the first 20 rows go into the slots and the rest into m_overflow.
// For 23 rows, m_nCount is 20 and 3 rows are kept aside; for 0 or a negative result, the tuner
// keeps its cleared slots.
void CLNBView::LoadTuner(int nTuner)
{
    LnbRecord* pList = nullptr;
    const int nRows = m_db.ListLnbs(static_cast<uint16_t>(nTuner), &pList);
    if (nRows <= 0)
        return;  // a failed read counts as no rows
    const int nShown = std::min(nRows, kSlots);
    std::copy(pList, pList + nShown, m_slots[nTuner].begin());
    m_overflow[nTuner].assign(pList + nShown, pList + nRows);
    m_nCount[nTuner] = nShown;
    // The array from ListLnbs is freed here after its rows are copied.
    delete[] pList;
}

// Only appends rows, so the caller must empty the list first, as OnTuner and OnInitialUpdate do.
// The switch type shown is set to the slot count.
void CLNBView::ShowTuner(int nTuner)
{
    for (int s = 0; s < m_nCount[nTuner]; ++s)
        m_pList->InsertLnbRow(s, m_slots[nTuner][s]);
    m_nSwitchType = m_nCount[nTuner];
    m_pSwitchType->SetText(m_nSwitchType);
}

// ------------------------------------------------------------ buttons

void CLNBView::OnTuner(int nTuner)
{
    if (!g_db)
        return;
    m_nCurTuner = static_cast<int16_t>(nTuner);
    m_pList->DeleteAllItems();
    ShowTuner(nTuner);
}

// Without a database both buttons are cleared again. Otherwise the choice is written into every
// slot of both tuners, used or not, but not into the overflow rows.
void CLNBView::OnConnection(int nConnection)
{
    if (!g_db) {
        // The buttons act only on an open database; undo the click.
        m_pSeparated->setChecked(false);
        m_pLoopThru->setChecked(false);
        return;
    }
    m_pSeparated->setChecked(nConnection == 0);
    m_pLoopThru->setChecked(nConnection != 0);
    m_pTuner2->setEnabled(nConnection == 0);
    for (auto& table : m_slots) {
        for (LnbRecord& rec : table)
            rec.connection = static_cast<uint8_t>(nConnection);
    }
    ++m_nChanges;
}

// For "25" the range warning is shown, *pValue becomes 20 and the result is true. For "abc" the
// result is false and *pValue is left untouched.
bool CLNBView::ReadSwitchType(int* pValue)
{
    bool bOk = false;
    const int nValue = m_pSwitchType->Text().toInt(&bOk);
    if (!bOk) {
        framework::MessageBoxes::Show(kIntegerMessage, framework::MbButtons::Ok,
                                      framework::MbIcon::Warning);
        return false;
    }
    if (nValue < kSwitchTypeMin || nValue > kSwitchTypeMax) {
        framework::MessageBoxes::Show(RangeMessage(kSwitchTypeMin, kSwitchTypeMax),
                                      framework::MbButtons::Ok, framework::MbIcon::Warning);
        *pValue = std::clamp(nValue, kSwitchTypeMin, kSwitchTypeMax);
        return true;
    }
    *pValue = nValue;
    return true;
}

void CLNBView::OnChangeSwitchType()
{
    // m_bFirstInit keeps edits made before the first OnInitialUpdate from acting.
    // m_bInSwitchChange stops the textChanged that SetText raises below from re-entering.
    if (m_bFirstInit || m_bInSwitchChange)
        return;
    m_bInSwitchChange = true;
    if (!g_db) {
        // Nothing to show without a database: the count stays 0.
        m_pSwitchType->SetText(m_nSwitchType);
        m_bInSwitchChange = false;
        return;
    }
    int nValue = m_nSwitchType;
    if (ReadSwitchType(&nValue)) {
        m_nSwitchType = nValue;
        // The new value becomes the current tuner's count, and WriteSlots writes that many slots.
        m_nCount[m_nCurTuner] = nValue;
        int nRows = m_pList->GetItemCount();
        // Rows are trimmed from the bottom or refilled from m_slots. For example, with 5 rows a
        // value of 3 deletes rows 4 and 3, and a later value of 7 appends slots 3 to 6 again.
        while (nRows > nValue)
            m_pList->DeleteItem(--nRows);
        // Slots in use before the count was lowered show their contents again.
        for (int s = nRows; s < nValue; ++s)
            m_pList->InsertLnbRow(s, m_slots[m_nCurTuner][s]);
        m_pSwitchType->SetText(nValue);
    }
    m_bInSwitchChange = false;
}

// Copies all 20 slots and the count from tuner 0 to tuner 1, renumbering Tuner_ID to 1 so the
// copies save under tuner 1. Tuner 1's overflow rows and the list on screen are left as they were.
void CLNBView::OnCopyTuner()
{
    if (!g_db)
        return;
    m_slots[1] = m_slots[0];
    for (LnbRecord& rec : m_slots[1])
        rec.Tuner_ID = 1;
    m_nCount[1] = m_nCount[0];
    ++m_nChanges;
}

// -------------------------------------------------------------- slots

void CLNBView::OnEdit()
{
    // Only the first selected row is edited, and only when it lies within the 20 slots.
    const int nRow = m_pList->GetNextSelectedRow(-1);
    if (nRow < 0 || nRow >= kSlots)
        return;
    m_pList->SetRowSelected(nRow, true);
    // Moves the current index to the edited row without altering the selection.
    if (QItemSelectionModel* pSelection = m_pList->selectionModel())
        pSelection->setCurrentIndex(m_pList->model()->index(nRow, 0),
                                    QItemSelectionModel::NoUpdate);

    // The dialog works on a copy, so Cancel leaves the slot unchanged; Tuner_ID is set to the
    // tuner being shown.
    LnbRecord work = m_slots[m_nCurTuner][nRow];
    work.Tuner_ID = static_cast<uint8_t>(m_nCurTuner);
    CEditLnbDlg dlg(this, &work);
    if (framework::RunModal(dlg) != IDOK)
        return;
    m_slots[m_nCurTuner][nRow] = work;

    // The list appends rows only: rewrite the rows from this one on, with
    // the selection they had.
    std::vector<int> selected;
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r))
        selected.push_back(r);
    const int nRows = m_pList->GetItemCount();
    // Deletes from the end back to the edited row, then appends the same slots again. With 6 rows
    // and row 2 edited, rows 5 to 2 are removed and slots 2 to 5 are re-added.
    for (int r = nRows - 1; r >= nRow; --r)
        m_pList->DeleteItem(r);
    for (int s = nRow; s < nRows; ++s)
        m_pList->InsertLnbRow(s, m_slots[m_nCurTuner][s]);
    for (int r : selected)
        m_pList->SetRowSelected(r, true);
    if (QItemSelectionModel* pSelection = m_pList->selectionModel())
        pSelection->setCurrentIndex(m_pList->model()->index(nRow, 0),
                                    QItemSelectionModel::NoUpdate);
    ++m_nChanges;
}

// Clears each selected slot but keeps its row, showing placeholder text, so the count and the
// positions of the other slots do not move.
void CLNBView::OnDelete()
{
    if (!g_db)
        return;
    if (framework::MessageBoxes::Show(QStringLiteral("Do you want to remove this item from DB?"),
                                      framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) != IDYES)
        return;
    const QString strNoData = QStringLiteral("No data");
    const QString strNone = QStringLiteral("-");
    // Deselecting row r does not disturb the loop, because the next search starts after r.
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
        if (r < kSlots)
            m_slots[m_nCurTuner][r] = LnbRecord{};
        m_pList->SetItemText(r, 1, strNoData);
        m_pList->SetItemText(r, 2, strNoData);
        m_pList->SetItemText(r, 3, strNone);
        m_pList->SetItemText(r, 4, strNoData);
        m_pList->SetItemText(r, 5, strNone);
        m_pList->SetRowSelected(r, false);
    }
    ++m_nChanges;
}

void CLNBView::OnSave()
{
    if (!g_db)
        return;
    // The table is rewritten only after some change was made; with no changes, or after a
    // successful write, the document is marked modified.
    if (m_nChanges != 0 && !WriteSlots()) {
        framework::MessageBoxes::Show(kSaveFailedMessage, framework::MbButtons::Ok,
                                      framework::MbIcon::Error);
        return;
    }
    g_bModified = 1;
}

bool CLNBView::WriteSlots()
{
    // One transaction: the table is never left half written, and rows
    // beyond the screen's 20 slots go back as they were read.
    CDbTransaction txn;
    // Every existing LNB row is removed first, so what is inserted below becomes the whole table.
    if (txn.Result() != 0 || m_db.DeleteAllLnbs() < 0)
        return false;
    for (int t = 0; t < kTuners; ++t) {
        for (int s = 0; s < m_nCount[t]; ++s) {
            // Slots whose valid field is 0 are skipped, so they are not written back.
            if (m_slots[t][s].valid != 0 && m_db.InsertLnb(m_slots[t][s]) < 0)
                return false;
        }
    }
    // Overflow rows are written after both tuners' slots, exactly as LoadTuner kept them.
    for (const auto& rows : m_overflow) {
        for (const LnbRecord& rec : rows) {
            if (m_db.InsertLnb(rec) < 0)
                return false;
        }
    }
    return txn.Commit() == 0;
}

void CLNBView::OnClose()
{
    // Without a document nothing happens; otherwise OnInitialUpdate is passed as the callback for
    // closing the screen.
    if (framework::Document* pDoc = GetDocument())
        pDoc->CloseFromScreen([this] { OnInitialUpdate(); });
}

// ------------------------------------------------------- mouse and keys

bool CLNBView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Space edits and Delete clears the selected rows; returning true keeps the list from handling
    // these keys itself.
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Space) {
            OnEdit();
            return true;
        }
        if (pKey->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    } else if (pWatched == m_pList->viewport() && pEvent->type() == QEvent::MouseButtonDblClick) {
        // Only a left double click opens the editor; other buttons pass on to the base filter.
        if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
            OnEdit();
            return true;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

void CLNBView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    OnContextMenu(pEvent->globalPos());
}

// Add and Renumber are always disabled here, because the slot count is set through the switch
// type. Edit and Delete are enabled only with a database open.
void CLNBView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    editors::AddEditItems(menu);
    menu.EnableItem(ID_EDIT_ADD, false);
    menu.EnableItem(ID_RENUMBER, false);
    if (!g_db) {
        menu.EnableItem(ID_EDIT_EDIT, false);
        menu.EnableItem(ID_EDIT_DELETE, false);
    }
    menu.Track(ptGlobal, this);
}
