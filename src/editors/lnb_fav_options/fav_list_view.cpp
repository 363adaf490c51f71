/*
 * Shows the entries of the favourite group that another view announces, in a one-column list, and
 * removes or reorders them in the database. OnUpdate keeps the announced group id in m_nCurGroup,
 * and ShowGroup reloads the rows from it. The Delete command removes the selected entries inside a
 * transaction and reloads the list on failure. The Delete key removes them one at a time without a
 * transaction. A drag dropped on another row swaps the two entries' order in the database, then
 * swaps their texts and ids in the list.
 */
#include "editors/lnb_fav_options/fav_list_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "editors/common/edit_menu.h"
#include "editors/common/list_drag.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

const QString kInvalidText = QStringLiteral("Unvalid data is selected");
const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");
// Width of the single Service column.
constexpr int kServiceWidth = 120;

}  // namespace

CFavListView::CFavListView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(QStringLiteral("IDD_FAVLIST_FORM"));
    m_pList = new CRecordListCtrl(this);
    m_pList->setObjectName(QStringLiteral("IDC_FAVLIST"));
    m_pList->header()->setSectionsClickable(false);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->installEventFilter(this);
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { OnContextMenu(m_pList->viewport()->mapToGlobal(pt)); });
    WatchRows(m_drag, m_pList);

    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
}

CFavListView::~CFavListView() = default;

void CFavListView::resizeEvent(QResizeEvent* pEvent)
{
    framework::View::resizeEvent(pEvent);
    // The list reaches 2 pixels past each side of the pane, so its border is hidden.
    m_pList->setGeometry(-2, -2, pEvent->size().width() + 4, pEvent->size().height() + 4);
}

// ----------------------------------------------------------------- updates

void CFavListView::OnInitialUpdate()
{
    framework::View::OnInitialUpdate();  // hint 0: the current group again
    m_pList->DeleteAllItems();
    // The column is added only once, however many initial updates arrive.
    if (!m_bColumnSet) {
        m_pList->InsertColumn(0, QStringLiteral("Service"), Qt::AlignLeft | Qt::AlignVCenter,
                              kServiceWidth);
        m_bColumnSet = true;
    }
}

void CFavListView::OnUpdate(framework::View*, int nHint)
{
    if (!g_db)
        return;
    // A hint of 0 keeps the current group; any other hint, including -1 or a deleted group's id,
    // replaces it.
    if (nHint != 0)
        m_nCurGroup = nHint;
    ShowGroup();
}

void CFavListView::ShowGroup()
{
    m_pList->DeleteAllItems();
    // -1 (no groups) and 0 (none announced yet) are no group.
    if (m_nCurGroup > 0)
        m_pList->LoadFavListRows(m_nCurGroup);
}

// ----------------------------------------------------------------- removal

bool CFavListView::RemoveSelected(int* pRemoved)
{
    // Each selected row's data is the entry id deleted from the current group, and the loop stops
    // at the first nonzero result. A deleted row moves the later rows up, so r steps back; for
    // example, with rows 2 and 3 selected, old row 3 is found next at row 2. A row that stays is
    // deselected so the search passes it.
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
        if (m_db.DeleteFavListEntry(static_cast<uint16_t>(m_nCurGroup),
                                    static_cast<uint16_t>(m_pList->GetItemData(r))) != 0)
            return false;
        ++*pRemoved;
        if (m_pList->DeleteItem(r))
            --r;  // the next row moved up to r
        else
            m_pList->SetRowSelected(r, false);
    }
    return true;
}

void CFavListView::OnDelete()
{
    if (!g_db)
        return;
    // The wait cursor is restored before each message box.
    framework::WaitCursor wait;
    if (framework::MessageBoxes::Show(QStringLiteral("Do you want to remove from favorite list?"),
                                      framework::MbButtons::YesNo,
                                      framework::MbIcon::Question) != IDYES)
        return;
    CDbTransaction txn;
    if (txn.Result() != 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    int nRemoved = 0;
    const bool bRemoved = RemoveSelected(&nRemoved);
    // The list has already lost the removed rows, so after a rollback ShowGroup reloads it from
    // the file. kInvalidText means a delete failed; kCanceledText means the commit failed.
    if (!bRemoved || txn.Commit() != 0) {
        // Nothing of this command stays in the file, and the list shows
        // the file again.
        txn.Rollback();
        wait.Restore();
        framework::MessageBoxes::Show(bRemoved ? kCanceledText : kInvalidText);
        ShowGroup();
        return;
    }
    wait.Restore();
    g_bModified = 1;
}

void CFavListView::OnDeleteKey()
{
    if (!g_db)
        return;
    if (framework::MessageBoxes::Show(
                QStringLiteral("Do you want to remove this favorite list from DB?"),
                framework::MbButtons::YesNo, framework::MbIcon::Question) != IDYES)
        return;
    int nRemoved = 0;
    // Same removal as OnDelete, but with no transaction and no reload.
    const bool bRemoved = RemoveSelected(&nRemoved);
    // Entries removed before a failure are gone from the file too.
    if (nRemoved > 0)
        g_bModified = 1;
    if (!bRemoved)
        framework::MessageBoxes::Show(kInvalidText);
}

// ------------------------------------------------------------ context menu

void CFavListView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    editors::AddEditItems(menu);
    menu.EnableItem(ID_RENUMBER, false);
    // Delete is the only item this list offers, and only while a database is open.
    menu.EnableItem(ID_EDIT_EDIT, false);
    menu.EnableItem(ID_EDIT_ADD, false);
    if (!g_db)
        menu.EnableItem(ID_EDIT_DELETE, false);
    menu.Track(ptGlobal, this);
}

// ------------------------------------------------------------------ events

bool CFavListView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress) {
        // The Delete key goes to OnDeleteKey, not to the mapped command's OnDelete.
        if (static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
            OnDeleteKey();
            return true;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

// ----------------------------------------------------------- drag and drop

void CFavListView::OnRowDragStart(int nRow, const QPoint& ptGlobal)
{
    m_nDragIndex = nRow;
    m_nDropIndex = -1;
    // The drag image is the part of the row that is visible in the viewport.
    const QRect rect = m_pList->GetRowRect(nRow).intersected(m_pList->viewport()->rect());
    m_drag.Begin(m_pList, framework::DragHelper::PartImage(m_pList->viewport(), rect),
                 framework::DragHelper::kHotSpot, ptGlobal);
}

void CFavListView::OnDragOver(const framework::DragTarget& target)
{
    // -1 when the pointer is outside the list or below its rows.
    m_nDropIndex = target.pWindow == m_pList ? m_pList->RowAt(target.pt) : -1;
    list_drag::AutoScroll(m_drag, *m_pList, m_nDropIndex);
}

void CFavListView::OnDrop(const framework::DragTarget& target)
{
    // The release point is where the row lands.
    if (target.pWindow != m_pList)
        return;
    const int nCount = m_pList->GetItemCount();
    // The drag row is checked against the current row count before its data is read.
    if (m_nDragIndex < 0 || m_nDragIndex >= nCount)
        return;
    // For example, with 5 rows, a release below them targets row 4.
    if (m_nDropIndex < 0)
        m_nDropIndex = nCount - 1;  // below the last row
    const int nDragId = m_pList->GetItemData(m_nDragIndex);
    const int nDropId = m_pList->GetItemData(m_nDropIndex);
    {
        // Both entries change places or neither does.
        CDbTransaction txn;
        if (txn.Result() != 0 ||
            m_db.SwapFavListSeq(static_cast<uint16_t>(nDragId), static_cast<uint16_t>(nDropId)) <
                    0 ||
            txn.Commit() != 0) {
            txn.Rollback();
            framework::MessageBoxes::Show(kCanceledText);
            // The list is reloaded so it matches the file after the rollback.
            ShowGroup();
            return;
        }
    }
    // Swaps the two rows' texts and ids in place instead of reloading the list.
    const QString strDragText = m_pList->GetItemText(m_nDragIndex, 0);
    m_pList->SetItemText(m_nDragIndex, 0, m_pList->GetItemText(m_nDropIndex, 0));
    m_pList->SetItemData(m_nDragIndex, nDropId);
    m_pList->SetItemText(m_nDropIndex, 0, strDragText);
    m_pList->SetItemData(m_nDropIndex, nDragId);
    g_bModified = 1;
}
