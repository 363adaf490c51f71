/*
 * Runs the channel list screen: the database's channels in one list, a filter box opened by
 * Ctrl+F, and commands that edit, add, delete, renumber, move, sort, export or import an order,
 * set flags, and drag channels into favourite groups. Moves, sorts and imports change only the
 * list; column 0 keeps each channel's stored number, so IsOrderUnsaved spots a fall and the status
 * asks for Renumber, which writes the list order. The writes made here run in a CDbTransaction,
 * and rows change only after it commits. Most commands do nothing without g_db; m_nCurFavGroup,
 * set through OnUpdate, picks the group that favourite-list drops join.
 */
#include "editors/channels/velmora_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "db/fav_batch_index.h"
#include "db/records.h"
#include "editors/channels/channel_csv.h"
#include "editors/channels/edit_channel_dlg.h"
#include "editors/channels/order_import_dlg.h"
#include "editors/channels/order_matcher.h"
#include "editors/channels/set_flags_dlg.h"
#include "editors/common/decimal_text.h"
#include "editors/common/edit_menu.h"
#include "editors/common/list_drag.h"
#include "editors/common/list_sorter.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/common/remembered_widths.h"
#include "editors/common/sort_header_view.h"
#include "framework/document.h"
#include "framework/file_dialogs.h"
#include "framework/frame.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/run_modal.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSaveFile>
#include <QShortcut>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The Add command refuses once the last number reaches this.
constexpr int kLastValidNumber = 19999;

// Shown for every failed step in this file; each of those paths returns without changing any list
// rows.
const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");

// cas_type the editors write for a scrambled channel.
constexpr int kScrambledCasType = 65535;

}  // namespace

CVelmoraView::CVelmoraView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_VELMORA_FORM));
    m_pList = new CRecordListCtrl(this);
    m_pList->setObjectName(VELMORA_OBJECT_NAME(IDC_CHANNEL_LIST));
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses arrive through the list itself and double clicks through its viewport, since an
    // item view receives mouse events on its viewport.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { OnContextMenu(m_pList->viewport()->mapToGlobal(pt)); });
    // A header click sorts by that column; see OnHeaderClick.
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CVelmoraView::OnHeaderClick);

    m_pFilter = new QLineEdit(this);
    m_pFilter->setObjectName(VELMORA_OBJECT_NAME(IDC_CHANNEL_FILTER));
    m_pFilter->setPlaceholderText(QStringLiteral("Filter by name, provider or satellite"));
    m_pFilter->setClearButtonEnabled(true);
    // Starts hidden; LayOut gives it a strip only while it is shown.
    m_pFilter->hide();
    m_pFilter->installEventFilter(this);
    // Each keystroke filters the rows again at once.
    connect(m_pFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    // Ctrl+F from anywhere in the window; the list takes it itself too, so
    // it works before the window is active.
    auto* pFind = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    pFind->setContext(Qt::WindowShortcut);
    connect(pFind, &QShortcut::activated, this, [this] { ShowFilter(); });

    // Commands reach the view by id, from the menus or the context menu.
    MapCommand(ID_EDIT_ADD, [this] { OnAdd(); });
    MapCommand(ID_EDIT_EDIT, [this] { OnEdit(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
    MapCommand(ID_RENUMBER, [this] { OnRenumber(); });
    MapCommand(ID_MOVE_UP, [this] { MoveSelectedUp(); });
    MapCommand(ID_MOVE_DOWN, [this] { MoveSelectedDown(); });
    MapCommand(ID_MOVE_TOP, [this] { MoveSelectedToTop(); });
    MapCommand(ID_MOVE_BOTTOM, [this] { MoveSelectedToBottom(); });
    MapCommand(ID_MOVE_TO_POSITION, [this] { OnMoveToPosition(); });
    MapCommand(ID_FORMAT_EXPORT, [this] { OnExportCsv(); });
    MapCommand(ID_IMPORT_ORDER_CSV, [this] { OnImportCsv(); });
    MapCommand(ID_IMPORT_ORDER_DB, [this] { OnImportOrderFromDb(); });
    MapCommand(ID_SET_FLAGS, [this] { OnSetFlags(); });

    WatchRows(m_drag, m_pList);
}

CVelmoraView::~CVelmoraView() = default;

// ----------------------------------------------------------------- updates

void CVelmoraView::OnInitialUpdate()
{
    // Rows are rebuilt on every initial update; the column set and the remembered widths are added
    // only the first time, guarded by m_bFirstInit.
    m_pList->DeleteAllItems();
    if (m_bFirstInit) {
        m_pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
        editors::RememberColumnWidths(m_pList->header(), QStringLiteral("ChannelColumns"));
        m_bFirstInit = false;
    }
    // Without g_db the list stays empty.
    m_filter.Clear();
    if (g_db)
        m_pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    // Whatever text the filter box still holds is applied to the fresh rows, and the order status
    // is worked out again for them.
    ApplyFilter();
    UpdateOrderStatus();
    // The active target and device are restored from the profile each time
    // the channel list starts.
    if (framework::Document* pDoc = GetDocument())
        pDoc->ApplyStoredSettings();
}

// Hint 0 is ignored. Example: the tree sends 5 after group 5 was deleted; FavGroupExists(5) is
// false, so m_nCurFavGroup becomes -1. A hint of -1 is stored as it is.
void CVelmoraView::OnUpdate(framework::View*, int nHint)
{
    // Only the favourite group tree sends a non-zero hint: the group that
    // the favourite list now shows (-1 when there are no groups). After a
    // deletion the tree names the deleted group: that is no group.
    if (nHint != 0 && g_db)
        m_nCurFavGroup = nHint > 0 && !FavGroupExists(nHint) ? -1 : nHint;
}

void CVelmoraView::resizeEvent(QResizeEvent* pEvent)
{
    framework::View::resizeEvent(pEvent);
    LayOut();
}

void CVelmoraView::LayOut()
{
    // Resize events can come before the list exists.
    if (!m_pList)
        return;
    // The list's border lies outside the view; the filter box, while shown,
    // takes a strip at the top.
    const int nWidth = width();
    const int nHeight = height();
    if (m_pFilter && !m_pFilter->isHidden()) {
        const int nBox = m_pFilter->sizeHint().height();
        m_pFilter->setGeometry(0, 0, nWidth, nBox);
        // Example: view 300 high, box 24 high: the list starts at y 24 and is 278 high, ending at
        // 302, two pixels past the view so its bottom border is hidden too; std::max keeps the
        // height from going negative in a tiny view.
        m_pList->setGeometry(-2, nBox, nWidth + 4, std::max(nHeight - nBox + 2, 0));
    } else {
        // Without the box the list overhangs the view by two pixels on every side.
        m_pList->setGeometry(-2, -2, nWidth + 4, nHeight + 4);
    }
}

bool CVelmoraView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pFilter && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Escape in the box hides it and shows every row again.
        if (pKey->key() == Qt::Key_Escape) {
            ClearFilter();
            return true;
        }
        // Down or Enter goes to the rows found, the first of them selected
        // when none of them is.
        if (pKey->key() == Qt::Key_Down || pKey->key() == Qt::Key_Return ||
            pKey->key() == Qt::Key_Enter) {
            m_pList->setFocus();
            if (m_pList->GetSelectedCount() == 0) {
                for (int r = 0; r < m_pList->GetItemCount(); ++r) {
                    if (!m_pList->IsItemHidden(r)) {
                        // setCurrentIndex may select the row itself, so the selection is cleared
                        // and the first visible row selected on its own, leaving that one row
                        // selected and current.
                        m_pList->setCurrentIndex(m_pList->model()->index(r, 0));
                        m_pList->clearSelection();
                        m_pList->SetRowSelected(r, true);
                        break;
                    }
                }
            }
            // The key is consumed, so the box never sees it.
            return true;
        }
    }
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Only Ctrl, Shift and Alt count, so keypad or other modifier bits do not stop a Ctrl
        // shortcut from matching.
        const Qt::KeyboardModifiers mods =
                pKey->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (mods == Qt::ControlModifier) {
            switch (pKey->key()) {
            case Qt::Key_F:
                ShowFilter();
                return true;
            case Qt::Key_Up:
                // Ctrl with arrows, Home or End moves the selected rows in the list only.
                MoveSelectedUp();
                return true;
            case Qt::Key_Down:
                MoveSelectedDown();
                return true;
            case Qt::Key_Home:
                MoveSelectedToTop();
                return true;
            case Qt::Key_End:
                MoveSelectedToBottom();
                return true;
            default:
                break;
            }
        }
        // Without an active filter, Escape goes on to the list's own handling.
        if (pKey->key() == Qt::Key_Escape && mods == Qt::NoModifier && IsFilterActive()) {
            ClearFilter();
            return true;
        }
        // Space and Delete act whatever modifiers are held.
        if (pKey->key() == Qt::Key_Space) {
            OnEdit();
            return true;
        }
        if (pKey->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    } else if (pWatched == m_pList->viewport() && pEvent->type() == QEvent::MouseButtonDblClick) {
        // A double click anywhere in the list, also below the last row.
        if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
            // Handled on the viewport, so it also fires below the last row, where no row is under
            // the pointer.
            OnEdit();
            return true;
        }
    }
    // Everything not handled above goes on to the base class.
    return framework::View::eventFilter(pWatched, pEvent);
}

// ------------------------------------------------------------ channel rows

void CVelmoraView::EditChannelRow(int nRow)
{
    // -1 asks for a new channel: the dialog stores it, and the record is read back by the id the
    // dialog reports, so the appended row shows what the file holds.
    if (nRow == -1) {
        CEditChannelDlg dlg(this, -1);
        if (framework::RunModal(dlg) != IDOK)
            return;
        ChannelRecord rec{};
        m_db.GetChannel(static_cast<uint16_t>(dlg.ChannelId()), &rec);
        m_pList->InsertChannelRow(rec);
        g_bModified = 1;
        UpdateOrderStatus();
        return;
    }
    // Item data is the channel id; after OK the record is read again from the database rather than
    // taken from the dialog.
    const int nChId = m_pList->GetItemData(nRow);
    CEditChannelDlg dlg(this, nChId);
    if (framework::RunModal(dlg) != IDOK)
        return;
    ChannelRecord rec{};
    m_db.GetChannel(static_cast<uint16_t>(nChId), &rec);
    UpdateChannelRow(nRow, rec);
}

void CVelmoraView::UpdateChannelRow(int nRow, const ChannelRecord& rec)
{
    m_filter.Forget(m_pList->GetItemData(nRow));
    m_pList->SetChannelRowTexts(nRow, rec);
    // Other views are told with hint 0, which OnUpdate in this class ignores.
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
    g_bModified = 1;
}

// ---------------------------------------------------------------- commands

void CVelmoraView::OnEdit()
{
    if (!g_db)
        return;
    // If this yields -1, EditChannelRow opens the dialog for a new channel instead of editing one.
    EditChannelRow(m_pList->GetNextSelectedRow(-1));
}

void CVelmoraView::OnAdd()
{
    if (!g_db)
        return;
    const int nCount = m_pList->GetItemCount();
    // The last row's column 0 number, or 0 for an empty list. Example: a last row showing 19999
    // refuses the add even when ids are left.
    const int nLast = nCount > 0 ? editors::ParseDecimal(m_pList->GetItemText(nCount - 1, 0)) : 0;
    // The new channel takes the id after the largest listed one; at the
    // bound there is none to take (ids from 20000 on are never listed).
    if (nLast >= kLastValidNumber || m_db.NextChannelId() >= kChannelIdBound) {
        framework::MessageBoxes::Show(QStringLiteral("exceed valid number!"));
        return;
    }
    EditChannelRow(-1);
}

void CVelmoraView::OnDelete()
{
    if (!g_db)
        return;
    if (framework::MessageBoxes::Show(QStringLiteral("Do you want to delete this channel from DB?"),
                                      framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) != IDYES)
        return;

    // All selected channels go in one transaction; the rows leave the list
    // only once it is committed, so after a failure the list still shows
    // what the file holds.
    framework::WaitCursor wait;
    std::vector<int> rows;
    // Ids are collected before anything is deleted, in the order GetNextSelectedRow gives the
    // rows.
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r))
        rows.push_back(r);

    std::vector<uint16_t> ids;
    ids.reserve(rows.size());
    for (int nRow : rows)
        ids.push_back(static_cast<uint16_t>(m_pList->GetItemData(nRow)));
    // A negative result means the delete failed as a whole; the rows stay, matching the unchanged
    // file.
    if (m_db.DeleteChannels(ids.data(), static_cast<int>(ids.size())) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    m_pList->DeleteItems(rows);
    // An empty selection does not mark the document modified.
    if (!rows.empty())
        g_bModified = 1;
    // Deleting may rebuild the rows: the filter hides again what it hid.
    if (IsFilterActive())
        ApplyFilter();
    UpdateOrderStatus();
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
}

void CVelmoraView::OnRenumber()
{
    if (!g_db)
        return;
    framework::WaitCursor wait;

    // Rows are matched to their channels by id (item data), never by the
    // number they show, so repeated numbers cannot mix channels up. The
    // file is written only when the rows and the listed channels are the
    // same set; clearing and writing are one transaction, and channels
    // above the listing bound stay untouched.
    const int nRows = m_pList->GetItemCount();
    std::vector<uint16_t> ids;
    ids.reserve(static_cast<size_t>(nRows));
    bool bListed = true;
    // The loop stops at the first id outside 0 to kChannelIdBound - 1; such a row cancels the
    // whole command before anything is written.
    for (int r = 0; r < nRows && bListed; ++r) {
        const int nChId = m_pList->GetItemData(r);
        bListed = nChId >= 0 && nChId < kChannelIdBound;
        ids.push_back(static_cast<uint16_t>(nChId));
    }
    // The ids go in row order, every row walked, so rows hidden by the filter are renumbered too.
    if (!bListed || m_db.RenumberListedChannels(ids.data(), nRows) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    // Column 0 is renumbered to match what was written, so IsOrderUnsaved finds no fall and
    // UpdateOrderStatus can report Ready.
    m_pList->SetRowNumbers(0, 1);
    g_bModified = 1;
    UpdateOrderStatus();
    // With a filter on, this replaces the count of shown rows with a note that hidden rows were
    // renumbered too.
    if (IsFilterActive())
        SetStatus(QStringLiteral("Renumbered all %1 channels in list order, hidden ones included")
                          .arg(nRows));
}

// ------------------------------------------------------------------ filter

void CVelmoraView::ShowFilter()
{
    // Showing and laying out happen once; later calls only move the focus back.
    if (m_pFilter->isHidden()) {
        m_pFilter->show();
        LayOut();
    }
    m_pFilter->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets the next keystroke replace it.
    m_pFilter->selectAll();
}

void CVelmoraView::ClearFilter()
{
    // Read before clearing, since hiding a focused widget moves the focus elsewhere.
    const bool bHadFocus = m_pFilter->hasFocus();
    m_pFilter->clear();  // shows every row again
    m_pFilter->hide();
    LayOut();
    // The list takes the focus when the box had it or the view is on screen.
    if (bHadFocus || isVisible())
        m_pList->setFocus();
    // Keep the selected row in sight now that the others are back.
    const int nSelected = m_pList->GetNextSelectedRow(-1);
    if (nSelected >= 0)
        m_pList->EnsureRowVisible(nSelected);
}

void CVelmoraView::ApplyFilter()
{
    // Remembered so that a filter just switched off can be told from one that was never on.
    const bool bWasActive = IsFilterActive();
    // m_nVisibleRows is the count Apply returns, shown in the status.
    m_nVisibleRows = m_filter.Apply(*m_pList, m_pFilter->text());
    if (IsFilterActive())
        SetStatus(QStringLiteral("%1 of %2 channels shown")
                          .arg(m_nVisibleRows)
                          .arg(m_pList->GetItemCount()));
    else if (bWasActive)
        UpdateOrderStatus(true);
}

// ----------------------------------------------------------- keyboard moves

void CVelmoraView::ApplyMove(const std::vector<int>& order)
{
    // order[i] is the row that goes to place i; the identity permutation changes nothing and
    // leaves the status alone.
    bool bMoved = false;
    for (size_t i = 0; i < order.size() && !bMoved; ++i)
        bMoved = order[i] != static_cast<int>(i);
    if (!bMoved)
        return;
    m_pList->ReorderRows(order);
    // The first selected row is scrolled into view and made current; NoUpdate keeps the selection
    // as it is.
    const int nFirst = m_pList->GetNextSelectedRow(-1);
    if (nFirst >= 0) {
        m_pList->EnsureRowVisible(nFirst);
        m_pList->selectionModel()->setCurrentIndex(m_pList->model()->index(nFirst, 0),
                                                   QItemSelectionModel::NoUpdate);
    }
    // A move may leave column 0 out of order, which the status then reports.
    UpdateOrderStatus();
}

namespace {

// Rows in a new order by one key each: rows with the same key keep their
// order. key[r] is the new place of row r, doubled so a row can go just
// before (odd, one less) or just after (one more) another.
std::vector<int> OrderByKeys(const std::vector<long long>& keys)
{
    // Example: keys {0, 2, 1, 1, 8} give order {0, 2, 3, 1, 4}.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return order;
}

}  // namespace

void CVelmoraView::MoveSelectedUp()
{
    const int nCount = m_pList->GetItemCount();
    std::vector<long long> keys(static_cast<size_t>(nCount));
    // Each run of selected visible rows goes just before the visible row
    // above it; a run already at the top stays.
    int nPrevVisible = -1;
    // Example: five visible rows with rows 2 and 3 selected: rows 0 and 1 set nPrevVisible, rows 2
    // and 3 get 2*1-1 = 1, so the order becomes 0, 2, 3, 1, 4. Hidden rows keep their key and are
    // never the row passed over; a hidden selected row stays too.
    for (int r = 0; r < nCount; ++r) {
        keys[static_cast<size_t>(r)] = 2LL * r;
        if (m_pList->IsItemHidden(r))
            continue;
        if (!m_pList->IsRowSelected(r))
            nPrevVisible = r;
        else if (nPrevVisible >= 0)
            keys[static_cast<size_t>(r)] = 2LL * nPrevVisible - 1;
    }
    ApplyMove(OrderByKeys(keys));
}

void CVelmoraView::MoveSelectedDown()
{
    const int nCount = m_pList->GetItemCount();
    std::vector<long long> keys(static_cast<size_t>(nCount));
    // Each run of selected visible rows goes just after the visible row
    // below it; a run already at the bottom stays.
    int nNextVisible = -1;
    // Walks upward so nNextVisible is the nearest unselected visible row below; selected rows get
    // twice it plus one and land just after it.
    for (int r = nCount - 1; r >= 0; --r) {
        keys[static_cast<size_t>(r)] = 2LL * r;
        if (m_pList->IsItemHidden(r))
            continue;
        if (!m_pList->IsRowSelected(r))
            nNextVisible = r;
        else if (nNextVisible >= 0)
            keys[static_cast<size_t>(r)] = 2LL * nNextVisible + 1;
    }
    ApplyMove(OrderByKeys(keys));
}

void CVelmoraView::MoveSelectedToTop()
{
    MoveSelectedToPosition(1);
}

void CVelmoraView::MoveSelectedToBottom()
{
    // The clamp in MoveSelectedToPosition turns the row count into the last place where the whole
    // selection fits.
    MoveSelectedToPosition(m_pList->GetItemCount());
}

void CVelmoraView::MoveSelectedToPosition(int nPosition)
{
    const int nCount = m_pList->GetItemCount();
    std::vector<int> moved;
    std::vector<int> rest;
    // Every selected row moves, hidden ones included, keeping their relative order; the other rows
    // keep theirs.
    for (int r = 0; r < nCount; ++r)
        (m_pList->IsRowSelected(r) ? moved : rest).push_back(r);
    if (moved.empty())
        return;
    // The first moved row lands at nPosition when the others fit below it.
    const int nAt = std::clamp(nPosition - 1, 0, static_cast<int>(rest.size()));
    std::vector<int> order;
    order.reserve(static_cast<size_t>(nCount));
    order.insert(order.end(), rest.begin(), rest.begin() + nAt);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), rest.begin() + nAt, rest.end());
    ApplyMove(order);
}

void CVelmoraView::OnMoveToPosition()
{
    const int nFirst = m_pList->GetNextSelectedRow(-1);
    // Nothing selected: no dialog opens.
    if (nFirst < 0)
        return;
    const int nCount = m_pList->GetItemCount();
    QInputDialog dlg(this);
    dlg.setObjectName(VELMORA_OBJECT_NAME(IDD_MOVE_TO_POSITION));
    dlg.setWindowTitle(QStringLiteral("Move to Position"));
    dlg.setInputMode(QInputDialog::IntInput);
    dlg.setLabelText(
            QStringLiteral("Move the selected channels to position (1 to %1):").arg(nCount));
    // Range 1 to the row count, starting at the first selected row's 1-based place.
    dlg.setIntRange(1, nCount);
    dlg.setIntValue(nFirst + 1);
    if (framework::RunModal(dlg) != IDOK)
        return;
    MoveSelectedToPosition(dlg.intValue());
}

// ------------------------------------------------------------ saved order

bool CVelmoraView::IsOrderUnsaved() const
{
    // Column 0 shows each channel's ch_order as the file holds it, and the
    // file lists channels by it: the list is the file's order while those
    // numbers never fall from one row to the next.
    const int nCount = m_pList->GetItemCount();
    // Example: 3, 5, 5, 4: 5 to 5 is allowed, 5 to 4 falls, so the order is unsaved. Zero or one
    // row never counts as unsaved.
    int nPrev = nCount > 0 ? m_pList->GetItemNumber(0, 0) : 0;
    for (int r = 1; r < nCount; ++r) {
        const int n = m_pList->GetItemNumber(r, 0);
        if (n < nPrev)
            return true;
        nPrev = n;
    }
    return false;
}

void CVelmoraView::UpdateOrderStatus(bool bAlways)
{
    const bool bWas = m_bOrderUnsaved;
    // Without g_db the order never counts as unsaved.
    m_bOrderUnsaved = g_db && IsOrderUnsaved();
    // The text is set only when the state flips, unless bAlways; other status texts, such as an
    // export message, survive later moves that do not flip it.
    if (m_bOrderUnsaved && (!bWas || bAlways))
        SetStatus(QStringLiteral("Channel order changed, not yet saved: Renumber writes it"));
    else if (!m_bOrderUnsaved && (bWas || bAlways))
        SetStatus(QStringLiteral("Ready"));
}

void CVelmoraView::SetStatus(const QString& strText)
{
    // Kept in m_strStatus as well as sent to pane 0, which is skipped when there is no main frame.
    m_strStatus = strText;
    if (framework::Frame* pFrame = framework::GetMainFrame())
        pFrame->OnSetPaneText(0, strText);
}

// ------------------------------------------------------- CSV and reference

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
const QString kDbFilter = QStringLiteral("DB Edit Files (*.dat);;All Files (*)");

QString PolText(int nPol)
{
    // A negative polarisation exports as an empty field.
    return nPol < 0 ? QString() : QString::number(nPol);
}

// A whole number, or false.
bool ParseInt(const QString& strText, int* pValue)
{
    bool bOk = false;
    const int n = strText.trimmed().toInt(&bOk);
    // On failure *pValue keeps its value, which the import relies on for its defaults.
    if (bOk)
        *pValue = n;
    return bOk;
}

}  // namespace

std::vector<OrderChannel> CVelmoraView::RowKeys()
{
    // The open database's channels, read with the same reader a reference database uses, then
    // keyed by id.
    std::vector<OrderChannel> fromFile;
    COrderSource source;
    if (g_db)
        source.ReadChannels(&fromFile, g_db);
    std::unordered_map<int, size_t> byId;
    for (size_t i = 0; i < fromFile.size(); ++i)
        byId.emplace(fromFile[i].nChId, i);
    std::vector<OrderChannel> rows;
    const int nCount = m_pList->GetItemCount();
    rows.reserve(static_cast<size_t>(nCount));
    // One entry per row, in row order, so entry r belongs to row r.
    for (int r = 0; r < nCount; ++r) {
        const int nChId = m_pList->GetItemData(r);
        const auto it = byId.find(nChId);
        if (it != byId.end()) {
            rows.push_back(fromFile[it->second]);
        } else {
            // A row whose id the reader did not return gets just its id and its column 1 name, in
            // Latin-1.
            OrderChannel ch;
            ch.nChId = nChId;
            ch.strName = m_pList->GetItemText(r, 1).toLatin1().toStdString();
            rows.push_back(ch);
        }
    }
    return rows;
}

void CVelmoraView::OnExportCsv()
{
    if (!g_db)
        return;
    const QString strPath = framework::FileDialogs::GetSaveFileName(
            this, QStringLiteral("Export channel list"), kCsvFilter, QStringLiteral(".csv"),
            QStringLiteral("channels.csv"));
    if (!strPath.isEmpty())
        ExportCsv(strPath);
}

bool CVelmoraView::ExportCsv(const QString& strPath)
{
    framework::WaitCursor wait;
    const std::vector<OrderChannel> keys = RowKeys();
    const int nColumns = m_pList->GetColumnCount();
    QByteArray out;
    QStringList header;
    for (int c = 0; c < nColumns; ++c)
        header << m_pList->model()->headerData(c, Qt::Horizontal).toString();
    // These five key columns follow the list's own columns, and ImportCsv reads them back to match
    // rows; a missing satellite or transponder leaves its fields empty.
    header << channel_csv::kChId << channel_csv::kSatPosition << channel_csv::kFrequency
           << channel_csv::kPolarisation << channel_csv::kSid;
    out += channel_csv::Line(header);
    for (int r = 0; r < m_pList->GetItemCount(); ++r) {
        // Rows hidden by the filter are not exported.
        if (m_pList->IsItemHidden(r))
            continue;
        QStringList fields;
        for (int c = 0; c < nColumns; ++c)
            fields << m_pList->GetItemText(r, c);
        const OrderChannel& ch = keys[static_cast<size_t>(r)];
        fields << QString::number(ch.nChId)
               << (ch.bHasSat ? QString::number(ch.nSatPosition) : QString())
               << (ch.bHasTp ? QString::number(ch.nFrequency) : QString())
               << (ch.bHasTp ? PolText(ch.nPol) : QString()) << QString::number(ch.nSid);
        out += channel_csv::Line(fields);
    }
    QSaveFile file(strPath);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        wait.Restore();
        framework::MessageBoxes::Show(
                QStringLiteral("The channel list could not be written to %1.\n%2")
                        .arg(QDir::toNativeSeparators(strPath), file.errorString()),
                framework::MbButtons::Ok, framework::MbIcon::Warning);
        return false;
    }
    // Only the file name, not the full path, goes into the status.
    SetStatus(QStringLiteral("Exported the channel list to %1").arg(QFileInfo(strPath).fileName()));
    return true;
}

void CVelmoraView::OnImportCsv()
{
    if (!g_db)
        return;
    const QString strPath = framework::FileDialogs::GetOpenFileName(
            this, QStringLiteral("Channel order from CSV"), kCsvFilter);
    if (!strPath.isEmpty())
        ImportCsv(strPath);
}

bool CVelmoraView::ImportCsv(const QString& strPath)
{
    // Every refusal shows its reason and returns false before any row moves.
    auto refuse = [](const QString& strWhy) {
        framework::MessageBoxes::Show(
                QStringLiteral("The channel order was not imported.\n%1").arg(strWhy),
                framework::MbButtons::Ok, framework::MbIcon::Warning);
        return false;
    };
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    std::vector<channel_csv::Record> records;
    QString strError;
    if (!channel_csv::Parse(file.readAll(), &records, &strError))
        return refuse(strError);
    if (records.empty())
        return refuse(QStringLiteral("Line 1: the file is empty"));

    // Columns by their titles.
    const QStringList& header = records[0].fields;
    const int nHeaderLine = records[0].nLine;
    auto column = [&header](const QString& strTitle) {
        // Exact title match; -1 when the header lacks the column.
        return static_cast<int>(header.indexOf(strTitle));
    };
    const int nId = column(channel_csv::kChId);
    const int nName = column(QStringLiteral("Service"));
    const int nPos = column(channel_csv::kSatPosition);
    const int nFreq = column(channel_csv::kFrequency);
    const int nPol = column(channel_csv::kPolarisation);
    const int nSid = column(channel_csv::kSid);
    // At least an id or a name column is needed to match anything.
    if (nId < 0 && nName < 0)
        return refuse(
                QStringLiteral("Line %1: no \"ch_id\" or \"Service\" column").arg(nHeaderLine));
    if (records.size() < 2)
        return refuse(
                QStringLiteral("Line %1: no channel rows after the header").arg(nHeaderLine + 1));

    // Every data row as a reference channel.
    std::vector<OrderChannel> reference;
    std::vector<int> idOfRef;
    std::vector<int> lineOfRef;
    for (size_t i = 1; i < records.size(); ++i) {
        const channel_csv::Record& rec = records[i];
        // Every row must have as many fields as the header, so the column indexes can be used
        // without further checks.
        if (rec.fields.size() != header.size())
            return refuse(QStringLiteral("Line %1: %2 fields where the header has %3")
                                  .arg(rec.nLine)
                                  .arg(rec.fields.size())
                                  .arg(header.size()));
        OrderChannel ch;
        int nChId = -1;
        // An empty ch_id leaves nChId at -1, so the row is matched by the rules only; text that is
        // not a number refuses the file.
        if (nId >= 0 && !rec.fields[nId].trimmed().isEmpty() && !ParseInt(rec.fields[nId], &nChId))
            return refuse(QStringLiteral("Line %1: ch_id \"%2\" is not a number")
                                  .arg(rec.nLine)
                                  .arg(rec.fields[nId]));
        if (nName >= 0)
            ch.strName = rec.fields[nName].toLatin1().toStdString();
        int nValue = 0;
        // A position that does not parse, or no position column, leaves the row without a
        // satellite.
        if (nPos >= 0 && ParseInt(rec.fields[nPos], &nValue)) {
            ch.nSatPosition = nValue;
            ch.bHasSat = true;
        }
        // bHasTp needs frequency, polarisation and, below, the service id all to parse; a
        // frequency without a polarisation column is not read.
        if (nFreq >= 0 && nPol >= 0 && ParseInt(rec.fields[nFreq], &nValue)) {
            ch.nFrequency = nValue;
            ch.bHasTp = ParseInt(rec.fields[nPol], &ch.nPol);
        }
        if (nSid < 0 || !ParseInt(rec.fields[nSid], &ch.nSid))
            ch.bHasTp = false;
        // reference, idOfRef and lineOfRef grow together, so index i is the same CSV row in all
        // three.
        reference.push_back(ch);
        idOfRef.push_back(nChId);
        lineOfRef.push_back(rec.nLine);
    }

    // First by ch_id, then the rules of a reference order for the rest.
    const std::vector<OrderChannel> rows = RowKeys();
    std::unordered_map<int, int> rowOfId;
    for (size_t r = 0; r < rows.size(); ++r)
        rowOfId.emplace(rows[r].nChId, static_cast<int>(r));
    std::vector<int> refOfRow(rows.size(), -1);
    COrderMatcher matcher(reference);
    std::unordered_map<int, int> lineOfId;
    for (size_t i = 0; i < reference.size(); ++i) {
        const int nChId = idOfRef[i];
        if (nChId < 0)
            continue;
        const auto seen = lineOfId.find(nChId);
        if (seen != lineOfId.end())
            return refuse(QStringLiteral("Line %1: channel %2 is on line %3 already")
                                  .arg(lineOfRef[i])
                                  .arg(nChId)
                                  .arg(seen->second));
        lineOfId.emplace(nChId, lineOfRef[i]);
        const auto it = rowOfId.find(nChId);
        // A ch_id found in the list takes its CSV row before any rule runs, so the rules cannot
        // give that row to another channel; an id not in the list leaves its row free for the
        // rules.
        if (it != rowOfId.end() && matcher.Take(static_cast<int>(i)))
            refOfRow[static_cast<size_t>(it->second)] = static_cast<int>(i);
    }
    std::vector<char> used(reference.size(), 0);
    for (int n : refOfRow)
        if (n >= 0)
            used[static_cast<size_t>(n)] = 1;
    // Rows not matched by id go through the rules in row order, so an earlier row wins a contested
    // CSV row.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (refOfRow[r] >= 0)
            continue;
        const int n = matcher.Match(rows[r]);
        if (n >= 0) {
            refOfRow[r] = n;
            used[static_cast<size_t>(n)] = 1;
        }
    }
    // Every CSV row must have been used; the first unused one refuses the file. List rows left
    // unmatched are allowed and go last.
    for (size_t i = 0; i < reference.size(); ++i) {
        if (used[i])
            continue;
        if (idOfRef[i] >= 0)
            return refuse(QStringLiteral("Line %1: channel %2 is not in the list")
                                  .arg(lineOfRef[i])
                                  .arg(idOfRef[i]));
        return refuse(QStringLiteral("Line %1: no channel in the list matches this row")
                              .arg(lineOfRef[i]));
    }
    // Only the list order changes here; the status says that Renumber writes it.
    ApplyMove(COrderMatcher::NewOrder(refOfRow));
    SetStatus(QStringLiteral("Order of %1 channels taken from %2; Renumber writes it")
                      .arg(reference.size())
                      .arg(QFileInfo(strPath).fileName()));
    return true;
}

void CVelmoraView::OnImportOrderFromDb()
{
    if (!g_db)
        return;
    const QString strPath = framework::FileDialogs::GetOpenFileName(
            this, QStringLiteral("Order from another database"), kDbFilter);
    if (!strPath.isEmpty())
        ImportOrderFromDb(strPath);
}

bool CVelmoraView::ImportOrderFromDb(const QString& strPath)
{
    framework::WaitCursor wait;
    COrderSource source;
    std::string strReason;
    std::vector<OrderChannel> reference;
    std::vector<OrderFavGroup> groups;
    // The path is converted with the local file name encoding for the reader.
    if (!source.Open(QFile::encodeName(strPath).toStdString(), &strReason) ||
        source.ReadChannels(&reference) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(
                QStringLiteral("%1 cannot be used as a reference.\n%2")
                        .arg(QDir::toNativeSeparators(strPath),
                             strReason.empty() ? QStringLiteral("Its channels cannot be read.")
                                               : QString::fromLocal8Bit(strReason.c_str())),
                framework::MbButtons::Ok, framework::MbIcon::Warning);
        return false;
    }
    // Its result is not checked; an empty group list only disables the check box.
    source.ReadFavGroups(&groups);

    const std::vector<OrderChannel> rows = RowKeys();
    COrderMatcher matcher(reference);
    COrderMatcher::Counts counts;
    std::vector<int> refOfRow(rows.size(), -1);
    // Every row is matched by the rules alone, in row order; refOfRow[r] is -1 where no reference
    // channel was left for it.
    for (size_t r = 0; r < rows.size(); ++r) {
        COrderMatcher::Rule rule = COrderMatcher::kNone;
        refOfRow[r] = matcher.Match(rows[r], &rule);
        switch (rule) {
        case COrderMatcher::kByTuning:
            ++counts.nByTuning;
            break;
        case COrderMatcher::kByNameOnSatellite:
            ++counts.nByNameOnSatellite;
            break;
        case COrderMatcher::kByName:
            ++counts.nByName;
            break;
        default:
            // kNone, or any other value, counts as unmatched.
            ++counts.nUnmatched;
            break;
        }
    }
    // The wait cursor is restored before the dialog, which waits for the user.
    wait.Restore();
    const QString strSummary = QStringLiteral("Matched: %1 of %2 channels\n"
                                              "  by satellite, transponder and service id: %3\n"
                                              "  by name on the same satellite: %4\n"
                                              "  by name alone: %5\n"
                                              "Unmatched: %6 (they follow in their present order)")
                                       .arg(counts.Matched())
                                       .arg(rows.size())
                                       .arg(counts.nByTuning)
                                       .arg(counts.nByNameOnSatellite)
                                       .arg(counts.nByName)
                                       .arg(counts.nUnmatched);
    // The dialog only confirms; Cancel leaves everything as it was.
    COrderImportDlg dlg(this, strSummary, !groups.empty());
    if (framework::RunModal(dlg) != IDOK)
        return false;
    // The list is reordered before the question, so No leaves the new order in the list, unsaved.
    ApplyMove(COrderMatcher::NewOrder(refOfRow));
    if (framework::MessageBoxes::Show(QStringLiteral("Renumber now to write the new order?"),
                                      framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) == IDYES)
        OnRenumber();
    if (dlg.CopyFavGroups()) {
        // Reference channel index -> our channel id.
        std::vector<int> ourIdOfRef(reference.size(), -1);
        for (size_t r = 0; r < rows.size(); ++r)
            if (refOfRow[r] >= 0)
                ourIdOfRef[static_cast<size_t>(refOfRow[r])] = rows[r].nChId;
        std::unordered_map<int, int> refIndexOfId;
        for (size_t i = 0; i < reference.size(); ++i)
            refIndexOfId.emplace(reference[i].nChId, static_cast<int>(i));
        std::vector<int> mapped;
        for (OrderFavGroup& group : groups) {
            mapped.clear();
            for (int nRefId : group.chIds) {
                const auto it = refIndexOfId.find(nRefId);
                // Members with no match in our list are left out of the copy.
                if (it != refIndexOfId.end() && ourIdOfRef[static_cast<size_t>(it->second)] >= 0)
                    mapped.push_back(ourIdOfRef[static_cast<size_t>(it->second)]);
            }
            group.chIds = mapped;
        }
        CopyFavGroups(groups);
    }
    return true;
}

bool CVelmoraView::CopyFavGroups(const std::vector<OrderFavGroup>& groups)
{
    framework::WaitCursor wait;
    // Groups of the same name are filled, others made.
    std::unordered_map<std::string, int> ourGroups;
    FavGroupRecord* pGroups = nullptr;
    const int nGroups = m_db.ListFavGroups(&pGroups);
    // Names are read up to kNameLen bytes or their first null byte, so an unterminated name still
    // ends.
    for (int i = 0; i < nGroups; ++i)
        ourGroups.emplace(std::string(pGroups[i].name, strnlen(pGroups[i].name, kNameLen)),
                          pGroups[i].FAVGRP_ID);
    if (nGroups > 0)
        delete[] pGroups;
    CDbTransaction txn;
    // A failed group listing (negative count) fails the whole copy.
    bool bOk = txn.Result() == 0 && nGroups >= 0;
    {
        CFavBatchIndex index;
        for (const OrderFavGroup& group : groups) {
            if (!bOk)
                break;
            // Names are cut to kNameLen - 1 bytes, so they fit with a terminator and compare with
            // the stored names.
            std::string strName = group.strName.substr(0, kNameLen - 1);
            int nGroup = -1;
            const auto it = ourGroups.find(strName);
            if (it != ourGroups.end()) {
                nGroup = it->second;
            } else {
                nGroup = m_db.InsertFavGroup(strName.c_str());
                if (nGroup < 0) {
                    bOk = false;
                    break;
                }
                // A new group joins the map, so a second reference group with the same cut name
                // fills it instead of making another.
                ourGroups.emplace(strName, nGroup);
            }
            for (int nChId : group.chIds) {
                // Only a negative result fails; a positive one, which DropOnGroup reports as a
                // channel already in the group, goes on.
                if (m_db.AddToFavList(static_cast<uint16_t>(nChId), static_cast<uint16_t>(nGroup)) <
                    0) {
                    bOk = false;
                    break;
                }
            }
        }
        // The batch index must drop without error, inside the transaction, before the commit.
        bOk = bOk && index.Drop() == 0;
    }
    // Any failure rolls back every group made and every entry added.
    if (!bOk || txn.Commit() != 0) {
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return false;
    }
    g_bModified = 1;
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
    return true;
}

void CVelmoraView::OnSetFlags()
{
    if (!g_db)
        return;
    std::vector<int> rows;
    // Rows in the order GetNextSelectedRow gives; rows[i] and selected[i] stay paired to the end.
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r))
        rows.push_back(r);
    if (rows.empty())
        return;

    // The selected channels as the file holds them, read in one query.
    ChannelRecord* pRecords = nullptr;
    // All channels are read at once and looked up by id, rather than one query per row.
    const int nRecords = m_db.ListChannels(&pRecords);
    std::unordered_map<int, ChannelRecord> byId;
    for (int i = 0; i < nRecords; ++i)
        byId.emplace(pRecords[i].ch_id, pRecords[i]);
    delete[] pRecords;
    std::vector<ChannelRecord> selected;
    selected.reserve(rows.size());
    CSetFlagsDlg::Counts counts;
    for (int nRow : rows) {
        const auto it = byId.find(m_pList->GetItemData(nRow));
        // A selected row whose channel the file lacks cancels before the dialog opens.
        if (it == byId.end()) {
            framework::MessageBoxes::Show(kCanceledText);
            return;
        }
        const ChannelRecord& rec = it->second;
        ++counts.nChannels;
        counts.nLocked += rec.lock != 0;
        // Any non-zero cas_type counts as scrambled.
        counts.nScrambled += rec.cas_type != 0;
        counts.nHidden += rec.hide != 0;
        counts.nRadio += rec.media_mode != 0;
        selected.push_back(rec);
    }

    CSetFlagsDlg dlg(this, counts);
    if (framework::RunModal(dlg) != IDOK)
        return;
    const CSetFlagsDlg::Change change = dlg.Result();
    // Nothing moved from its start: no write and no modified flag.
    if (change.IsEmpty())
        return;

    // One transaction: all the channels change, or none does.
    framework::WaitCursor wait;
    for (ChannelRecord& rec : selected) {
        if (change.nLock >= 0)
            rec.lock = change.nLock;
        if (change.nScrambled >= 0)
            rec.cas_type = change.nScrambled ? kScrambledCasType : 0;
        if (change.nHide >= 0)
            rec.hide = change.nHide;
        if (change.nMediaMode >= 0)
            rec.media_mode = change.nMediaMode;
    }
    CDbTransaction txn;
    bool bOk = txn.Result() == 0;
    for (size_t i = 0; bOk && i < selected.size(); ++i)
        bOk = m_db.UpdateChannel(static_cast<uint16_t>(selected[i].ch_id), selected[i]) >= 0;
    if (!bOk || txn.Commit() < 0) {
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        m_pList->SetChannelRowTexts(rows[i], selected[i]);
    g_bModified = 1;
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
}

// ------------------------------------------------------------ context menu

void CVelmoraView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    // The edit items come first; Move to position and Set flags follow a separator.
    editors::AddEditItems(menu);
    menu.AddSeparator();
    menu.AddItem(ID_MOVE_TO_POSITION, QStringLiteral("Move to position..."));
    // Moving needs a database and at least one selected row; Set flags gets the same test below.
    menu.EnableItem(ID_MOVE_TO_POSITION, g_db && m_pList->GetSelectedCount() > 0);
    menu.AddItem(ID_SET_FLAGS, QStringLiteral("Set flags..."));
    // Without a database the edit items and Renumber are greyed.
    if (!g_db) {
        menu.EnableItem(ID_EDIT_EDIT, false);
        menu.EnableItem(ID_EDIT_DELETE, false);
        menu.EnableItem(ID_EDIT_ADD, false);
        menu.EnableItem(ID_RENUMBER, false);
    }
    if (!g_db || m_pList->GetSelectedCount() == 0)
        menu.EnableItem(ID_SET_FLAGS, false);
    menu.Track(ptGlobal, this);
}

// ------------------------------------------------------------- header sort

bool CVelmoraView::IsAllDigits(const QString& strText)
{
    // An empty string counts as all digits; only ASCII 0 to 9 pass, so a sign or a space makes the
    // text non-numeric.
    for (const QChar ch : strText) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

void CVelmoraView::OnHeaderClick(int nColumn)
{
    // The same column again flips the direction; a new column starts ascending.
    if (nColumn == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_bSortAscending = true;
    m_nSortColumn = nColumn;

    // Numeric or not is judged from row 0's text in that column only.
    const bool bNumeric = IsAllDigits(m_pList->GetItemText(0, nColumn));
    CListSorter sorter(*m_pList, nColumn, bNumeric);
    // Texts in the user's language order, numbers inside them as numbers.
    sorter.SetNaturalOrder(QLocale());
    sorter.Sort(m_bSortAscending);
    SetSortArrow(nColumn, m_bSortAscending);
    // Sorting reorders rows only, so the order may now be reported unsaved.
    UpdateOrderStatus();
}

void CVelmoraView::SetSortArrow(int nColumn, bool bAscending)
{
    // IDB_SORT_UP when ascending, IDB_SORT_DOWN when descending; the "No"
    // column never shows one, and every other title goes left-aligned.
    for (int i = 0; i < m_pList->GetColumnCount(); ++i) {
        // Column 0 never gets an arrow, even when sorted by it; the sorted column keeps its
        // alignment and every other one is set left.
        if (i == nColumn && nColumn != 0) {
            m_pList->SetHeaderSortArrow(i, CSortHeaderView::MakeSortArrow(bAscending));
        } else {
            m_pList->SetHeaderSortArrow(i, QPixmap());
            m_pList->SetHeaderAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

// ----------------------------------------------------------- drag and drop

bool CVelmoraView::FavGroupExists(int nGrpId)
{
    FavGroupRecord* pGroups = nullptr;
    const int nGroups = m_db.ListFavGroups(&pGroups);
    bool bFound = false;
    // A negative nGroups skips the loop and answers false.
    for (int i = 0; i < nGroups; ++i)
        bFound = bFound || pGroups[i].FAVGRP_ID == nGrpId;
    if (nGroups > 0)
        delete[] pGroups;
    return bFound;
}

void CVelmoraView::OnRowDragStart(int nRow, const QPoint& ptGlobal)
{
    // The drag starts from nRow with no drop target yet; its image covers the selected rows.
    m_nDragIndex = nRow;
    m_hDropItem = nullptr;
    m_nDropIndex = -1;
    QPoint ptTopLeft;
    m_drag.Begin(m_pList, m_pList->CreateMultiDragImage(&ptTopLeft),
                 framework::DragHelper::kHotSpot, ptGlobal);
}

void CVelmoraView::OnDragLeave(const framework::DragTarget& previous)
{
    // Only the tree has a highlight to clear; leaving a list just forgets the drop row.
    if (m_hDropItem) {
        list_drag::SetDropHighlight(qobject_cast<QTreeWidget*>(previous.pWindow), nullptr);
        m_hDropItem = nullptr;
    }
    m_nDropIndex = -1;
}

void CVelmoraView::OnDragOver(const framework::DragTarget& target)
{
    m_ptDrop = target.pt;
    if (auto* pList = qobject_cast<CRecordListCtrl*>(target.pWindow)) {
        // Over any record list the drop row comes from the pointer; DropOnList treats a negative
        // row as the end of the list.
        m_nDropIndex = pList->RowAt(m_ptDrop);
        // The edges are those of the channel list, whichever list is below.
        list_drag::AutoScroll(m_drag, *m_pList, m_nDropIndex);
        return;
    }
    // Away from the lists both scroll timers stop.
    m_drag.SetScrollTimer(kTimerScrollUp, false);
    m_drag.SetScrollTimer(kTimerScrollDown, false);
    if (auto* pTree = qobject_cast<QTreeWidget*>(target.pWindow)) {
        m_hDropItem = pTree->itemAt(m_ptDrop);
        // Over the group tree the item under the pointer, possibly null, is highlighted and kept
        // for the drop.
        list_drag::SetDropHighlight(pTree, m_hDropItem);
    }
}

void CVelmoraView::OnDrop(const framework::DragTarget& target)
{
    // The release point decides both the kind of target and the drop.
    if (auto* pList = qobject_cast<CRecordListCtrl*>(target.pWindow))
        DropOnList(pList);
    else if (auto* pTree = qobject_cast<QTreeWidget*>(target.pWindow))
        DropOnGroupTree(pTree);
    // The drop item is forgotten whatever window took the drop.
    m_hDropItem = nullptr;
}

void CVelmoraView::DropOnGroupTree(QTreeWidget* pTree)
{
    list_drag::SetDropHighlight(pTree, nullptr);
    framework::WaitCursor wait;
    QTreeWidgetItem* pItem = m_hDropItem;
    m_hDropItem = nullptr;
    // With no item under the pointer nothing is added.
    if (pItem) {
        // The root stands for no group.
        if (!pItem->parent())
            return;
        const int nGroup = pItem->data(0, Qt::UserRole).toInt();
        // Group -1 is no group; a failed add has already shown its message.
        if (nGroup == -1 || !DropOnGroup(nGroup))
            return;
    }
    wait.Restore();
    g_bModified = 1;
}

bool CVelmoraView::DropOnGroup(int nGroup)
{
    framework::WaitCursor wait;
    CDbTransaction txn;
    // A transaction that fails to start stops the drop before any add.
    if (txn.Result() != 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return false;
    }
    CFavBatchIndex index;
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
        const int nResult = m_db.AddToFavList(static_cast<uint16_t>(m_pList->GetItemData(r)),
                                              static_cast<uint16_t>(nGroup));
        // A positive result, the channel already in the group, is reported and the drop goes on; a
        // negative one rolls everything back.
        if (nResult > 0) {
            framework::MessageBoxes::Show(QStringLiteral("You already insert same channel!"));
        } else if (nResult < 0) {
            txn.Rollback();
            wait.Restore();
            framework::MessageBoxes::Show(kCanceledText);
            return false;
        }
    }
    // The batch index drops first, then the commit; either failing rolls back.
    if (index.Drop() != 0 || txn.Commit() != 0) {
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return false;
    }
    // The favourite list shows this group: it reloads.
    if (nGroup == m_nCurFavGroup) {
        if (framework::Document* pDoc = GetDocument())
            pDoc->UpdateAllViews(this, 0);
    }
    return true;
}

void CVelmoraView::DropOnList(CRecordListCtrl* pList)
{
    const int nColumns = pList->GetColumnCount();
    framework::WaitCursor wait;
    // A list with one column is the favourite list.
    if (nColumns == 1) {
        // The favourite list: the channels join the group it shows, which
        // must still be in the file.
        if (m_nCurFavGroup <= 0 || !FavGroupExists(m_nCurFavGroup))
            return;
        for (int r = pList->GetNextSelectedRow(-1); r >= 0; r = pList->GetNextSelectedRow(r))
            pList->SetRowSelected(r, false);
        CDbTransaction txn;
        if (txn.Result() != 0) {
            wait.Restore();
            framework::MessageBoxes::Show(kCanceledText);
            return;
        }
        CFavBatchIndex index;
        // Rows join the list only once the entries are committed.
        std::vector<std::pair<QString, int>> added;
        for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
            const int nChId = m_pList->GetItemData(r);
            const QString strName = m_pList->GetItemText(r, 1);
            // Each selected channel of the channel list joins the shown group.
            const int nResult = m_db.AddToFavList(static_cast<uint16_t>(nChId),
                                                  static_cast<uint16_t>(m_nCurFavGroup));
            if (nResult > 0) {
                framework::MessageBoxes::Show(
                        QStringLiteral("You already insert \"%1\" channel!").arg(strName));
            } else if (nResult < 0) {
                txn.Rollback();
                wait.Restore();
                framework::MessageBoxes::Show(kCanceledText);
                return;
            } else {
                // Each new entry's favourite list id is looked up inside the transaction, to
                // become the new row's item data.
                added.emplace_back(strName,
                                   m_db.FindFavListEntry(static_cast<uint16_t>(nChId),
                                                         static_cast<uint16_t>(m_nCurFavGroup)));
            }
        }
        if (index.Drop() != 0 || txn.Commit() != 0) {
            txn.Rollback();
            wait.Restore();
            framework::MessageBoxes::Show(kCanceledText);
            return;
        }
        g_bModified = 1;
        for (const auto& [strName, nListId] : added) {
            // New rows go at the end of the favourite list in selection order, only after the
            // commit.
            const int nRow = pList->InsertItem(pList->GetItemCount(), strName);
            if (nRow >= 0)
                pList->SetItemData(nRow, nListId);
        }
        return;
    }
    // Any other multi-column list takes no drop.
    if (pList != m_pList)
        return;

    // Within the channel list: the selected rows move before the row at the
    // drop position, in the list only.
    if (m_nDragIndex < m_nDropIndex)
        m_nDropIndex = pList->RowAt(m_ptDrop + QPoint(0, 10));
    if (m_nDropIndex < 0)
        m_nDropIndex = pList->GetItemCount();
    const int nDrop = m_nDropIndex;
    // t is where the next moved row is inserted; nDrop stays the drop row the loop started with.
    int t = nDrop;
    for (int i = pList->GetNextSelectedRow(-1); i >= 0; i = pList->GetNextSelectedRow(i)) {
        // A selected row already at t stays where it is; it is deselected and t moves past it.
        if (i == t) {
            pList->SetRowSelected(i, false);
            ++t;
            continue;
        }
        if (pList->InsertItem(t, pList->GetItemText(i, 0)) < 0)
            break;
        // Example: A B C D E, B selected, drop on E (4): B is copied to 4, giving A B C D B' E; s
        // is 1, and deleting it gives A C D B E; i then goes back to 0 to find the next selected
        // row.
        const int s = i <= nDrop ? i : i + 1;  // the insertion moved it down
        for (int c = 1; c < nColumns; ++c)
            pList->SetItemText(t, c, pList->GetItemText(s, c));
        pList->SetItemData(t, pList->GetItemData(s));
        pList->DeleteItem(s);
        // A row from above the drop removes a row before t, so t already points past the copy; a
        // row from below pushes t on by one.
        if (i <= nDrop)
            --i;  // the row above t went: the next one goes right after it
        else
            ++t;
    }
    // Only the list changed; the status reports the unsaved order.
    UpdateOrderStatus();
}
