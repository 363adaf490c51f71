#include "editors/channels/velmora_view.h"

#include "db/db_globals.h"
#include "db/records.h"
#include "editors/channels/edit_channel_dlg.h"
#include "editors/common/decimal_text.h"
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

#include <unordered_map>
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
    // the favourite list now shows (-1 when there are no groups).
    if (nHint != 0 && g_db)
        m_nCurFavGroup = nHint;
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
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_pList->DeleteItem(*it);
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

    // Read and match first: every row by its channel id. Nothing is
    // written unless each row has its channel and each listed channel its
    // row.
    ChannelRecord* pRecords = nullptr;
    const int nRecords = m_db.ListChannels(&pRecords);
    std::vector<ChannelRecord> records(pRecords, pRecords + std::max(nRecords, 0));
    delete[] pRecords;
    const int nRows = m_pList->GetItemCount();
    if (nRecords < 0 || nRecords != nRows) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    std::unordered_map<int, size_t> byId;
    for (size_t i = 0; i < records.size(); ++i)
        byId.emplace(records[i].ch_id, i);
    std::vector<ChannelRecord> renumbered;
    renumbered.reserve(static_cast<size_t>(nRows));
    for (int r = 0; r < nRows; ++r) {
        const auto it = byId.find(m_pList->GetItemData(r));
        if (it == byId.end()) {
            wait.Restore();
            framework::MessageBoxes::Show(kCanceledText);
            return;
        }
        ChannelRecord rec = records[it->second];
        byId.erase(it);  // a channel is written once
        rec.ch_order = r + 1;
        if (g_bChannelSdt == 0)
            rec.SDT_ID = 0;
        renumbered.push_back(rec);
    }

    // Clear and write in one transaction; channels above the listing bound
    // stay untouched.
    if (m_db.RewriteListedChannels(renumbered.data(), static_cast<int>(renumbered.size())) < 0) {
        wait.Restore();
        framework::MessageBoxes::Show(kCanceledText);
        return;
    }
    for (int r = 0; r < nRows; ++r)
        m_pList->SetItemText(r, 0, QString::number(r + 1));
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
    QTreeWidgetItem* pHeader = m_pList->headerItem();
    for (int i = 0; i < m_pList->GetColumnCount(); ++i) {
        if (i == nColumn && nColumn != 0) {
            pHeader->setData(i, CRecordListCtrl::kSortArrowRole,
                             CSortHeaderView::MakeSortArrow(bAscending));
        } else {
            pHeader->setData(i, CRecordListCtrl::kSortArrowRole, QVariant());
            pHeader->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}
