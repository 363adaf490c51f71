/*
 * Shows the satellites in a fixed-width list on the left and, on the right, the transponders of
 * the satellite last picked, whose id m_nTpSatId keeps (0 when the list is empty). Add, edit and
 * delete run through the context menu or keys. The list the menu was opened over (m_nContextList)
 * decides which kind of record the commands act on. Dialogs write records themselves, and this
 * view then re-reads them to refresh rows. Deletes run in one transaction. Satellites dragged
 * within their list are reordered by swapping the sequence numbers shown in column 0, also in one
 * transaction, before the rows are rewritten. OnInitialUpdate must run once before Layout is
 * applied on resize.
 */
#include "editors/channels/nit_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "db/records.h"
#include "editors/channels/edit_nit_dlg.h"
#include "editors/channels/edit_sat_dlg.h"
#include "editors/common/decimal_text.h"
#include "editors/common/edit_menu.h"
#include "editors/common/list_drag.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/common/remembered_widths.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/run_modal.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <unordered_map>

namespace {

const QString kDeleteQuestion = QStringLiteral("Do you want to delete this item from DB?");
const QString kDeleteFailed = QStringLiteral("Delete process is failed");
const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");
const QString kNoSatelliteText = QStringLiteral("Select the satellite in the list first.");

// Gives a row the focus (the current row) without touching the selection.
void SetFocusedRow(CRecordListCtrl& list, int nRow)
{
    // NoUpdate moves the current index only and leaves the selection as it is.
    if (QItemSelectionModel* pSelection = list.selectionModel())
        pSelection->setCurrentIndex(list.model()->index(nRow, 0), QItemSelectionModel::NoUpdate);
}

// The row at a height of the viewport, wherever the pointer is across it.
int RowAtY(const CRecordListCtrl& list, int nY)
{
    // A fixed x of 1 makes the lookup depend on height alone.
    return list.RowAt(QPoint(1, nY));
}

std::vector<int> SelectedRows(const CRecordListCtrl& list)
{
    std::vector<int> rows;
    // Starting from -1 yields the first selected row; a negative result ends the walk.
    for (int r = list.GetNextSelectedRow(-1); r >= 0; r = list.GetNextSelectedRow(r))
        rows.push_back(r);
    return rows;
}

int RowOfData(const CRecordListCtrl& list, int nData)
{
    // Linear search by item data (a record id); -1 when no row holds it.
    for (int r = 0; r < list.GetItemCount(); ++r) {
        if (list.GetItemData(r) == nData)
            return r;
    }
    return -1;
}

}  // namespace

CNITView::CNITView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_NIT_FORM));
    setFocusPolicy(Qt::ClickFocus);

    m_pSatList = new CRecordListCtrl(this);
    m_pSatList->setObjectName(VELMORA_OBJECT_NAME(IDC_SAT_LIST));
    m_pTpList = new CRecordListCtrl(this);
    m_pTpList->setObjectName(VELMORA_OBJECT_NAME(IDC_TP_LIST));
    for (CRecordListCtrl* pList : {m_pSatList, m_pTpList}) {
        // The headers of this screen do not sort.
        pList->header()->setSectionsClickable(false);
        pList->setContextMenuPolicy(Qt::CustomContextMenu);
        // Keys reach the list widget itself, while double clicks reach its viewport, so both are
        // filtered.
        pList->installEventFilter(this);
        pList->viewport()->installEventFilter(this);
        connect(pList, &QWidget::customContextMenuRequested, this, [this, pList](const QPoint& pt) {
            OnContextMenu(pList->viewport()->mapToGlobal(pt));
        });
    }
    // The satellite list's drag is this view's own, not the list's.
    m_pSatList->setAutoScroll(false);
    m_drag.WatchSource(m_pSatList->viewport());
    // A plain click also loads the transponders of the first selected satellite.
    connect(m_pSatList, &QAbstractItemView::clicked, this, [this] { ShowTransponders(); });

    MapCommand(ID_EDIT_ADD, [this] { OnAdd(); });
    MapCommand(ID_EDIT_EDIT, [this] { OnEdit(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
    // Closing hands OnInitialUpdate to the document, which empties both lists and reloads
    // satellites only if g_db is set.
    MapCommand(ID_FILE_CLOSE,
               [this] { GetDocument()->CloseFromScreen([this] { OnInitialUpdate(); }); });
}

CNITView::~CNITView() = default;

// ----------------------------------------------------------------- updates

void CNITView::OnInitialUpdate()
{
    m_pSatList->DeleteAllItems();
    ClearTransponders();
    // Columns and remembered widths are set up only once. The first Layout happens here, because
    // resizeEvent skips layout until m_bFirstInit is cleared.
    if (m_bFirstInit) {
        m_pSatList->InsertColumnSet(CRecordListCtrl::kColumnSetSatellites);
        m_pTpList->InsertColumnSet(CRecordListCtrl::kColumnSetTps);
        editors::RememberColumnWidths(m_pSatList->header(), QStringLiteral("SatelliteColumns"));
        editors::RememberColumnWidths(m_pTpList->header(), QStringLiteral("TpColumns"));
        m_bFirstInit = false;
        Layout();
    }
    // With no database open, both lists stay empty.
    if (g_db)
        m_pSatList->LoadRecords(CRecordListCtrl::kLoadSatellites);
}

void CNITView::resizeEvent(QResizeEvent* pEvent)
{
    framework::View::resizeEvent(pEvent);
    if (!m_bFirstInit)
        Layout();
}

void CNITView::Layout()
{
    const int nWidth = width();
    const int nHeight = height();
    m_pSatList->setGeometry(0, 0, kSatListWidth, nHeight);
    // The max keeps the transponder list from getting a negative width when the view is narrower
    // than the satellite list.
    m_pTpList->setGeometry(kSatListWidth, 0, std::max(nWidth - kSatListWidth, 0), nHeight);
    m_pSatList->show();
    m_pTpList->show();
}

void CNITView::ShowTransponders()
{
    // Only the first selected satellite counts; with no selection the transponder list keeps what
    // it shows.
    const int nRow = m_pSatList->GetNextSelectedRow(-1);
    if (nRow < 0)
        return;
    m_pSatList->SetRowSelected(nRow, true);
    SetFocusedRow(*m_pSatList, nRow);
    m_pTpList->DeleteAllItems();
    m_nTpSatId = m_pSatList->GetItemData(nRow);
    m_pTpList->LoadTpRows(m_nTpSatId);
}

void CNITView::ClearTransponders()
{
    m_pTpList->DeleteAllItems();
    m_nTpSatId = 0;
}

// ------------------------------------------------------------ input events

bool CNITView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Returning true consumes the key so the list does not handle it too.
        if (pWatched == m_pSatList && HandleListKey(kSatelliteList, nKey))
            return true;
        if (pWatched == m_pTpList && HandleListKey(kTpList, nKey))
            return true;
    } else if (type == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        // A left double click acts like Space on that list and is consumed even when no row is
        // selected.
        if (pWatched == m_pSatList->viewport()) {
            HandleListKey(kSatelliteList, Qt::Key_Space);
            return true;
        }
        if (pWatched == m_pTpList->viewport()) {
            HandleListKey(kTpList, Qt::Key_Space);
            return true;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

bool CNITView::HandleListKey(int nList, int nKey)
{
    // The rows stay as they are while satellites are being dragged.
    if (m_drag.IsDragging() && (nKey == Qt::Key_Delete || nKey == Qt::Key_Space))
        return true;
    if (nKey == Qt::Key_Delete) {
        DeleteSelectedRecords(nList);
        return true;
    }
    if (nKey != Qt::Key_Space)
        return false;
    // Space and a double click edit the first selected row, if any.
    if (!g_db)
        return true;
    CRecordListCtrl* pList = nList == kSatelliteList ? m_pSatList : m_pTpList;
    const int nRow = pList->GetNextSelectedRow(-1);
    if (nRow < 0)
        return true;
    if (nList == kSatelliteList)
        EditSatelliteRow(nRow);
    else
        EditTpRow(nRow);
    return true;
}

void CNITView::SelectOnly(int nRow)
{
    m_pSatList->clearSelection();
    m_pSatList->SetRowSelected(nRow, true);
    SetFocusedRow(*m_pSatList, nRow);
}

// ------------------------------------------------------------ context menu

void CNITView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    editors::AddEditItems(menu);
    // Renumbering is never offered on this screen.
    menu.EnableItem(ID_RENUMBER, false);
    if (g_db) {
        // The list under the point is stored for the commands that follow. Outside both lists, Add
        // creates a satellite while Edit and Delete do nothing. Without a database the old value
        // stays, but the items are disabled.
        if (m_pSatList->rect().contains(m_pSatList->mapFromGlobal(ptGlobal)))
            m_nContextList = kSatelliteList;
        else if (m_pTpList->rect().contains(m_pTpList->mapFromGlobal(ptGlobal)))
            m_nContextList = kTpList;
        else
            m_nContextList = kNoList;
    } else {
        menu.EnableItem(ID_EDIT_ADD, false);
        menu.EnableItem(ID_EDIT_EDIT, false);
        menu.EnableItem(ID_EDIT_DELETE, false);
    }
    menu.Track(ptGlobal, this);
}

// ---------------------------------------------------------------- commands

void CNITView::OnAdd()
{
    if (!g_db)
        return;
    // Any list other than the transponder list, kNoList included, adds a satellite.
    if (m_nContextList == kTpList)
        EditTpRow(-1);
    else
        EditSatelliteRow(-1);
}

void CNITView::OnEdit()
{
    if (!g_db)
        return;
    if (m_nContextList == kSatelliteList) {
        const int nRow = m_pSatList->GetNextSelectedRow(-1);
        if (nRow >= 0)
            EditSatelliteRow(nRow);
    } else if (m_nContextList == kTpList) {
        const int nRow = m_pTpList->GetNextSelectedRow(-1);
        if (nRow >= 0)
            EditTpRow(nRow);
    }
}

void CNITView::OnDelete()
{
    DeleteSelectedRecords(m_nContextList);
}

// ------------------------------------------------------------ record rows

void CNITView::EditSatelliteRow(int nRow)
{
    int nSatId = 0;
    // Row -1 means a new record: id 0 goes to the dialog.
    if (nRow >= 0) {
        m_pSatList->SetRowSelected(nRow, true);
        SetFocusedRow(*m_pSatList, nRow);
        nSatId = m_pSatList->GetItemData(nRow);
    }
    CEditSatDlg dlg(this, nSatId);
    // The dialog has already written the record; the row is refreshed by reading it back by id.
    if (framework::RunModal(dlg) != IDOK)
        return;
    SatRecord rec{};
    if (nRow >= 0) {
        m_db.GetSatellite(static_cast<uint16_t>(nSatId), &rec);
        UpdateSatelliteRow(nRow, rec);
        return;
    }
    m_db.GetSatellite(static_cast<uint16_t>(dlg.SatelliteId()), &rec);
    m_pSatList->InsertSatelliteRow(rec);
    // Updating an existing row sets g_bModified in UpdateSatelliteRow instead.
    g_bModified = 1;
}

void CNITView::UpdateSatelliteRow(int nRow, const SatRecord& rec)
{
    m_pSatList->SetItemText(nRow, 1, CRecordListCtrl::NameText(rec.Name, kNameLen));
    m_pSatList->SetItemText(nRow, 2, CRecordListCtrl::PositionText(rec.position));
    g_bModified = 1;
}

void CNITView::EditTpRow(int nRow)
{
    int nNitId = 0;
    if (nRow >= 0) {
        m_pTpList->SetRowSelected(nRow, true);
        SetFocusedRow(*m_pTpList, nRow);
        nNitId = m_pTpList->GetItemData(nRow);
    }
    // The satellite comes from the first selected satellite row, also when an existing transponder
    // is edited.
    const int nSatRow = m_pSatList->GetNextSelectedRow(-1);
    const int nSatId = nSatRow >= 0 ? m_pSatList->GetItemData(nSatRow) : 0;
    // A transponder without a satellite would be stored where no screen
    // shows it.
    if (nRow < 0 && nSatId == 0) {
        framework::MessageBoxes::Show(kNoSatelliteText, framework::MbButtons::Ok,
                                      framework::MbIcon::Warning);
        return;
    }
    CEditNitDlg dlg(this, nNitId, nSatId);
    if (framework::RunModal(dlg) != IDOK)
        return;
    TpRecord rec{};
    if (nRow >= 0) {
        m_db.GetTp(static_cast<uint16_t>(nNitId), &rec);
        UpdateTpRow(nRow, rec);
        return;
    }
    m_db.GetTp(static_cast<uint16_t>(dlg.TpId()), &rec);
    // When the transponder list already shows that satellite, the new row is appended; otherwise
    // the list is reloaded for it.
    if (nSatId == m_nTpSatId) {
        m_pTpList->InsertTpRow(rec);
    } else {
        // The list showed another satellite (or none): show the one the
        // transponder was added to.
        m_pTpList->DeleteAllItems();
        m_nTpSatId = nSatId;
        m_pTpList->LoadTpRows(m_nTpSatId);
    }
    g_bModified = 1;
}

void CNITView::UpdateTpRow(int nRow, const TpRecord& rec)
{
    // Integer division: a stored 11747000 shows as 11747.
    m_pTpList->SetItemText(nRow, 0, QString::number(rec.frequency / 1000));
    m_pTpList->SetItemText(nRow, 1, QString::number(rec.symbol_rate));
    m_pTpList->SetItemText(
            nRow, 2, rec.pol != 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
    const QString strFec = CRecordListCtrl::FecText(rec.fec);
    // When FecText gives no text, column 3 keeps its old text.
    if (!strFec.isEmpty())
        m_pTpList->SetItemText(nRow, 3, strFec);
    g_bModified = 1;
}

void CNITView::DeleteSelectedRecords(int nList)
{
    // kNoList and any other value do nothing.
    if (!g_db || (nList != kSatelliteList && nList != kTpList))
        return;
    CRecordListCtrl* pList = nList == kSatelliteList ? m_pSatList : m_pTpList;
    std::vector<int> ids;
    // Ids are collected up front because row indexes shift once rows are deleted.
    for (int nRow : SelectedRows(*pList))
        ids.push_back(pList->GetItemData(nRow));
    if (ids.empty())
        return;
    if (framework::MessageBoxes::Show(kDeleteQuestion, framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) != IDYES)
        return;

    // All selected records go in one transaction; the rows leave the list
    // only once it is committed, so after a failure the list still shows
    // what the file holds.
    framework::WaitCursor wait;
    CDbTransaction txn;
    // A non-zero Result() means the transaction did not start; then nothing is deleted. The loop
    // stops at the first failed delete.
    bool bDeleted = txn.Result() == 0;
    for (size_t i = 0; bDeleted && i < ids.size(); ++i) {
        const auto nId = static_cast<uint16_t>(ids[i]);
        bDeleted = (nList == kSatelliteList ? m_db.DeleteSatellite(nId) : m_db.DeleteTp(nId)) >= 0;
    }
    // On failure everything is rolled back; the cursor is restored before the message box appears.
    if (!bDeleted || txn.Commit() != 0) {
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(kDeleteFailed);
        return;
    }
    for (int nId : ids) {
        // Rows are found again by id after each removal, since earlier removals move later rows
        // up.
        pList->DeleteItem(RowOfData(*pList, nId));
        // The transponders of a deleted satellite are gone with it.
        if (nList == kSatelliteList && nId == m_nTpSatId)
            ClearTransponders();
    }
    g_bModified = 1;
    // Other views of the document get the chance to refresh after the delete.
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
}

// ------------------------------------------------------------ satellite drag

framework::DragPress CNITView::OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers)
{
    // Returns kNone when the press is below the last row, so no drag starts.
    const int nRow = RowAtY(*m_pSatList, pt.y());
    if (nRow < 0)
        return framework::DragPress::kNone;
    // A press on one of several selected rows keeps them all selected, so
    // that they can be dragged together; without a drag the release
    // selects that row alone.
    if (modifiers != Qt::NoModifier || !m_pSatList->IsRowSelected(nRow) ||
        m_pSatList->GetSelectedCount() < 2)
        return framework::DragPress::kArm;
    m_pSatList->setFocus(Qt::MouseFocusReason);
    return framework::DragPress::kArmAndTake;
}

bool CNITView::OnSourceClick(const QPoint& ptPress)
{
    // A press released without a drag selects only the row under it and shows its transponders.
    SelectOnly(RowAtY(*m_pSatList, ptPress.y()));
    ShowTransponders();
    return true;
}

void CNITView::OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal)
{
    m_nDragIndex = RowAtY(*m_pSatList, ptPress.y());
    m_nDropIndex = -1;
    // The image of the dragged row alone.
    const QRect rcRow = m_pSatList->GetRowRect(m_nDragIndex) & m_pSatList->viewport()->rect();
    m_drag.Begin(m_pSatList, m_pSatList->viewport()->grab(rcRow), framework::DragHelper::kHotSpot,
                 ptGlobal);
}

void CNITView::OnDragOver(const framework::DragTarget& target)
{
    CRecordListCtrl* pList = nullptr;
    // Only the two lists are drop windows; anywhere else the drop index is -1.
    if (target.pWindow == m_pSatList || target.pWindow == m_pTpList)
        pList = static_cast<CRecordListCtrl*>(target.pWindow.data());
    m_ptDrop = target.pt;
    m_nDropIndex = pList ? RowAtY(*pList, m_ptDrop.y()) : -1;
    // Resting on the first or last visible row scrolls the satellite list.
    list_drag::AutoScroll(m_drag, *m_pSatList, pList == m_pSatList ? m_nDropIndex : -1);
}

void CNITView::OnDragScroll(int nTimerId)
{
    // At either end of the list the scrolling stops by itself.
    if (!list_drag::ScrollOneRow(*m_pSatList, nTimerId))
        m_drag.SetScrollTimer(nTimerId, false);
}

void CNITView::OnDrop(const framework::DragTarget& target)
{
    // Only a release over the satellite list moves satellites.
    if (target.pWindow == m_pSatList)
        DropSatellites();
}

void CNITView::DropSatellites()
{
    if (!g_db)
        return;
    const int nCount = m_pSatList->GetItemCount();
    // When dragging downward, the drop point is moved by kDropOffset and the row looked up again.
    if (m_nDragIndex < m_nDropIndex) {
        m_ptDrop.ry() += kDropOffset;
        m_nDropIndex = RowAtY(*m_pSatList, m_ptDrop.y());
    }
    // A drop below the last row, or outside any row, puts the block at the end.
    if (m_nDropIndex < 0)
        m_nDropIndex = nCount;

    framework::WaitCursor wait;
    const std::vector<int> selected = SelectedRows(*m_pSatList);
    const int nSelected = static_cast<int>(selected.size());
    // With nothing selected nothing moves; only the transponder list is cleared.
    if (nSelected == 0) {
        ClearTransponders();
        return;
    }
    // The dragged satellites take the rows from t on; the ones standing
    // there take the rows they left.
    int t = m_nDropIndex > m_nDragIndex ? m_nDropIndex - 1 : m_nDropIndex;
    // The clamp keeps the whole block inside the list.
    t = std::clamp(t, 0, nCount - nSelected);
    std::vector<int> order(nCount);
    for (int r = 0; r < nCount; ++r)
        order[r] = r;
    std::vector<bool> inTarget(nCount, false);
    std::vector<bool> isSelected(nCount, false);
    for (int j = 0; j < nSelected; ++j) {
        order[t + j] = selected[j];
        inTarget[t + j] = true;
        isSelected[selected[j]] = true;
    }
    std::vector<int> vacated;
    std::vector<int> displaced;
    for (int r = 0; r < nCount; ++r) {
        if (isSelected[r] && !inTarget[r])
            vacated.push_back(r);
        if (inTarget[r] && !isSelected[r])
            displaced.push_back(r);
    }
    // Each vacated row pairs with one displaced row: both counts equal the selected rows that lie
    // outside the target range.
    for (size_t m = 0; m < vacated.size(); ++m)
        order[vacated[m]] = displaced[m];

    // The file is written first; the list is rewritten only after success.
    if (!WriteSatelliteOrder(order)) {
        // The file is as it was; show what it holds.
        ReloadSatellites();
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }

    // Column 0 keeps each row's sequence number; names, positions and ids
    // follow the new order.
    struct RowTexts {
        QString strName;
        QString strPosition;
        int nId;
    };
    std::vector<RowTexts> rows;
    rows.reserve(nCount);
    for (int r = 0; r < nCount; ++r)
        rows.push_back({m_pSatList->GetItemText(r, 1), m_pSatList->GetItemText(r, 2),
                        m_pSatList->GetItemData(r)});
    bool bChanged = false;
    for (int r = 0; r < nCount; ++r) {
        const RowTexts& from = rows[order[r]];
        bChanged = bChanged || order[r] != r;
        m_pSatList->SetItemText(r, 1, from.strName);
        m_pSatList->SetItemText(r, 2, from.strPosition);
        m_pSatList->SetItemData(r, from.nId);
    }
    m_pSatList->clearSelection();
    for (int j = 0; j < nSelected; ++j)
        m_pSatList->SetRowSelected(t + j, true);
    SetFocusedRow(*m_pSatList, t);
    // The transponder list is emptied after a move, whichever satellite it showed.
    ClearTransponders();
    if (bChanged)
        g_bModified = 1;
}

bool CNITView::WriteSatelliteOrder(const std::vector<int>& order)
{
    const int nCount = m_pSatList->GetItemCount();
    std::vector<int> seqs;
    std::vector<int> current;
    std::unordered_map<int, int> rowOf;  // satellite id -> row it holds now
    for (int r = 0; r < nCount; ++r) {
        // Column 0 gives each row's sequence number; the sequence numbers stay with the rows while
        // satellites change rows.
        seqs.push_back(editors::ParseDecimal(m_pSatList->GetItemText(r, 0)));
        current.push_back(m_pSatList->GetItemData(r));
        rowOf[current.back()] = r;
    }
    std::vector<int> wanted;
    for (int r = 0; r < nCount; ++r)
        wanted.push_back(current[order[r]]);
    // An unchanged order writes nothing.
    if (wanted == current)
        return true;

    // Exchanges of two sequence numbers, each putting one satellite in
    // its final place, all or none.
    return m_db.RunTransaction([&] {
        // Example: current [A,B,C] and wanted [B,C,A]. Row 0 swaps with row 1 to give [B,A,C],
        // then row 1 swaps with row 2 to give [B,C,A], and row 2 already matches. This takes at
        // most nCount - 1 swaps.
        for (int r = 0; r < nCount; ++r) {
            const int nWanted = wanted[r];
            const int nHolder = current[r];
            if (nHolder == nWanted)
                continue;
            const int nFrom = rowOf[nWanted];
            if (m_db.SwapSatelliteSeq(static_cast<uint16_t>(seqs[r]),
                                      static_cast<uint16_t>(seqs[nFrom])) < 0)
                return false;
            std::swap(current[r], current[nFrom]);
            // rowOf follows each swap, so later rows find where their wanted satellite now is.
            rowOf[nWanted] = r;
            rowOf[nHolder] = nFrom;
        }
        return true;
    });
}

void CNITView::ReloadSatellites()
{
    // The list and the transponder list are rebuilt from the file, so they match what it holds.
    m_pSatList->DeleteAllItems();
    ClearTransponders();
    if (g_db)
        m_pSatList->LoadRecords(CRecordListCtrl::kLoadSatellites);
}
