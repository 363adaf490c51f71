#include "editors/channels/velmora_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "db/fav_batch_index.h"
#include "db/records.h"
#include "editors/channels/edit_channel_dlg.h"
#include "editors/common/decimal_text.h"
#include "editors/common/list_drag.h"
#include "editors/common/list_sorter.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/common/sort_header_view.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/run_modal.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTreeWidget>

#include <vector>

namespace {

// The Add command refuses once the last number reaches this.
constexpr int kLastValidNumber = 19999;

const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");

}  // namespace

CVelmoraView::CVelmoraView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_VELMORA_FORM));
    m_pList = new CRecordListCtrl(this);
    m_pList->setObjectName(VELMORA_OBJECT_NAME(IDC_CHANNEL_LIST));
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { OnContextMenu(m_pList->viewport()->mapToGlobal(pt)); });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CVelmoraView::OnHeaderClick);

    MapCommand(ID_EDIT_ADD, [this] { OnAdd(); });
    MapCommand(ID_EDIT_EDIT, [this] { OnEdit(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
    MapCommand(ID_RENUMBER, [this] { OnRenumber(); });

    WatchRows(m_drag, m_pList);
}

CVelmoraView::~CVelmoraView() = default;

// ----------------------------------------------------------------- updates

void CVelmoraView::OnInitialUpdate()
{
    m_pList->DeleteAllItems();
    if (m_bFirstInit) {
        m_pList->InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
        m_bFirstInit = false;
    }
    if (g_db)
        m_pList->LoadRecords(CRecordListCtrl::kLoadChannels);
    // The active target and device are restored from the profile each time
    // the channel list starts.
    if (framework::Document* pDoc = GetDocument())
        pDoc->ApplyStoredSettings();
}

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
    // The list's border lies outside the view.
    if (m_pList)
        m_pList->setGeometry(-2, -2, pEvent->size().width() + 4, pEvent->size().height() + 4);
}

bool CVelmoraView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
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
        // A double click anywhere in the list, also below the last row.
        if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
            OnEdit();
            return true;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

// ------------------------------------------------------------ channel rows

void CVelmoraView::EditChannelRow(int nRow)
{
    if (nRow == -1) {
        CEditChannelDlg dlg(this, -1);
        if (framework::RunModal(dlg) != IDOK)
            return;
        ChannelRecord rec{};
        m_db.GetChannel(static_cast<uint16_t>(dlg.ChannelId()), &rec);
        m_pList->InsertChannelRow(rec);
        g_bModified = 1;
        return;
    }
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
    m_pList->SetChannelRowTexts(nRow, rec);
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 0);
    g_bModified = 1;
}

// ---------------------------------------------------------------- commands

void CVelmoraView::OnEdit()
{
    if (!g_db)
        return;
    EditChannelRow(m_pList->GetNextSelectedRow(-1));
}

void CVelmoraView::OnAdd()
{
    if (!g_db)
        return;
    const int nCount = m_pList->GetItemCount();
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
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r))
        rows.push_back(r);

    std::vector<uint16_t> ids;
    ids.reserve(rows.size());
    for (int nRow : rows)
        ids.push_back(static_cast<uint16_t>(m_pList->GetItemData(nRow)));
    if (m_db.DeleteChannels(ids.data(), static_cast<int>(ids.size())) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    m_pList->DeleteItems(rows);
    if (!rows.empty())
        g_bModified = 1;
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
    for (int r = 0; r < nRows && bListed; ++r) {
        const int nChId = m_pList->GetItemData(r);
        bListed = nChId >= 0 && nChId < kChannelIdBound;
        ids.push_back(static_cast<uint16_t>(nChId));
    }
    if (!bListed || m_db.RenumberListedChannels(ids.data(), nRows) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    m_pList->SetRowNumbers(0, 1);
    g_bModified = 1;
}

// ------------------------------------------------------------ context menu

void CVelmoraView::OnContextMenu(const QPoint& ptGlobal)
{
    framework::PopupMenu menu;
    menu.AddItem(ID_EDIT_ADD, QStringLiteral("Add"));
    menu.AddItem(ID_EDIT_EDIT, QStringLiteral("Edit\tSpace"));
    menu.AddItem(ID_EDIT_DELETE, QStringLiteral("Delete\tDel"));
    menu.AddSeparator();
    menu.AddItem(ID_RENUMBER, QStringLiteral("Renumber"));
    if (!g_db) {
        menu.EnableItem(ID_EDIT_EDIT, false);
        menu.EnableItem(ID_EDIT_DELETE, false);
        menu.EnableItem(ID_EDIT_ADD, false);
        menu.EnableItem(ID_RENUMBER, false);
    }
    menu.Track(ptGlobal, this);
}

// ------------------------------------------------------------- header sort

bool CVelmoraView::IsAllDigits(const QString& strText)
{
    for (const QChar ch : strText) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

void CVelmoraView::OnHeaderClick(int nColumn)
{
    if (nColumn == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_bSortAscending = true;
    m_nSortColumn = nColumn;

    const bool bNumeric = IsAllDigits(m_pList->GetItemText(0, nColumn));
    CListSorter sorter(*m_pList, nColumn, bNumeric);
    sorter.Sort(m_bSortAscending);
    SetSortArrow(nColumn, m_bSortAscending);
}

void CVelmoraView::SetSortArrow(int nColumn, bool bAscending)
{
    // IDB_SORT_UP when ascending, IDB_SORT_DOWN when descending; the "No"
    // column never shows one, and every other title goes left-aligned.
    for (int i = 0; i < m_pList->GetColumnCount(); ++i) {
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
    for (int i = 0; i < nGroups; ++i)
        bFound = bFound || pGroups[i].FAVGRP_ID == nGrpId;
    if (nGroups > 0)
        delete[] pGroups;
    return bFound;
}

void CVelmoraView::OnRowDragStart(int nRow, const QPoint& ptGlobal)
{
    m_nDragIndex = nRow;
    m_hDropItem = nullptr;
    m_nDropIndex = -1;
    QPoint ptTopLeft;
    m_drag.Begin(m_pList, m_pList->CreateMultiDragImage(&ptTopLeft),
                 framework::DragHelper::kHotSpot, ptGlobal);
}

void CVelmoraView::OnDragLeave(const framework::DragTarget& previous)
{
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
        m_nDropIndex = pList->RowAt(m_ptDrop);
        // The edges are those of the channel list, whichever list is below.
        list_drag::AutoScroll(m_drag, *m_pList, m_nDropIndex);
        return;
    }
    m_drag.SetScrollTimer(kTimerScrollUp, false);
    m_drag.SetScrollTimer(kTimerScrollDown, false);
    if (auto* pTree = qobject_cast<QTreeWidget*>(target.pWindow)) {
        m_hDropItem = pTree->itemAt(m_ptDrop);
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
    m_hDropItem = nullptr;
}

void CVelmoraView::DropOnGroupTree(QTreeWidget* pTree)
{
    list_drag::SetDropHighlight(pTree, nullptr);
    framework::WaitCursor wait;
    QTreeWidgetItem* pItem = m_hDropItem;
    m_hDropItem = nullptr;
    if (pItem) {
        // The root stands for no group.
        if (!pItem->parent())
            return;
        const int nGroup = pItem->data(0, Qt::UserRole).toInt();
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
    if (txn.Result() != 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return false;
    }
    CFavBatchIndex index;
    for (int r = m_pList->GetNextSelectedRow(-1); r >= 0; r = m_pList->GetNextSelectedRow(r)) {
        const int nResult = m_db.AddToFavList(static_cast<uint16_t>(m_pList->GetItemData(r)),
                                              static_cast<uint16_t>(nGroup));
        if (nResult > 0) {
            framework::MessageBoxes::Show(QStringLiteral("You already insert same channel!"));
        } else if (nResult < 0) {
            txn.Rollback();
            wait.Restore();
            framework::MessageBoxes::Show(kCanceledText);
            return false;
        }
    }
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
            const int nRow = pList->InsertItem(pList->GetItemCount(), strName);
            if (nRow >= 0)
                pList->SetItemData(nRow, nListId);
        }
        return;
    }
    if (pList != m_pList)
        return;

    // Within the channel list: the selected rows move before the row at the
    // drop position, in the list only.
    if (m_nDragIndex < m_nDropIndex)
        m_nDropIndex = pList->RowAt(m_ptDrop + QPoint(0, 10));
    if (m_nDropIndex < 0)
        m_nDropIndex = pList->GetItemCount();
    const int nDrop = m_nDropIndex;
    int t = nDrop;
    for (int i = pList->GetNextSelectedRow(-1); i >= 0; i = pList->GetNextSelectedRow(i)) {
        if (i == t) {
            pList->SetRowSelected(i, false);
            ++t;
            continue;
        }
        if (pList->InsertItem(t, pList->GetItemText(i, 0)) < 0)
            break;
        const int s = i <= nDrop ? i : i + 1;  // the insertion moved it down
        for (int c = 1; c < nColumns; ++c)
            pList->SetItemText(t, c, pList->GetItemText(s, c));
        pList->SetItemData(t, pList->GetItemData(s));
        pList->DeleteItem(s);
        if (i <= nDrop)
            --i;  // the row above t went: the next one goes right after it
        else
            ++t;
    }
}
