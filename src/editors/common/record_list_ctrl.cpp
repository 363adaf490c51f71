/*
 * A tree view shown as a flat, multi-column record list, with a call interface of row and column
 * indexes. Rows and texts live in CRecordListModel; this control adds the column sets, the
 * screens' record formatting, loaders that read the database through m_db, a cached sorted list of
 * the selected visible rows, grid painting, a drag image and a BeginDrag signal. Two flags shape
 * the work: m_bSelectedRowsValid, dropped whenever the selection or the rows change, and
 * m_bReorderOnly, which lets the layout after a pure reorder skip the tree's full row layout.
 */
#include "editors/common/record_list_ctrl.h"

#include "framework/names_codec.h"

#include "editors/common/sort_header_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One column of a set: its title in Latin-1, the alignment passed to InsertColumn, and its
// starting width in pixels.
struct ColumnDef {
    const char* pszTitle;
    Qt::Alignment align;
    int nWidth;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Entries become columns 0, 1, 2 and so on in this order, so a cell's column index is its entry's
// place in the set: in the LNB set, column 4 is Satellite.
const std::vector<ColumnDef> kChannelSet = {
        {"No", kLeft, 45},        {"Service", kLeft, 150},   {"Type", kCentre, 54},
        {"Satellite", kLeft, 80}, {"Frequency", kRight, 73}, {"Symbolrate", kRight, 80},
        {"Pol", kCentre, 30},     {"SID", kRight, 40},       {"V-PID", kRight, 50},
        {"A-PID", kRight, 50},    {"PCR", kRight, 50},       {"PMT", kRight, 50},
        {"Flag", kCentre, 45},    {"Provider", kLeft, 80},
};
const std::vector<ColumnDef> kSatelliteSet = {
        {"ID", kLeft, 30},
        {"Satellite", kLeft, 110},
        {"Position", kLeft, 59},
};
const std::vector<ColumnDef> kTpSet = {
        {"Frequency", kRight, 120},
        {"Symbol Rate", kRight, 100},
        {"Polarity", kLeft, 90},
        {"FEC", kLeft, 50},
};
const std::vector<ColumnDef> kLnbSet = {
        {"No", kCentre, 30},     {"LNB Type", kCentre, 120}, {"Local Freq", kRight, 100},
        {"DiSEqC", kCentre, 60}, {"Satellite", kLeft, 200},  {"22 khz", kCentre, 60},
};

QString Num(int nValue)
{
    return QString::number(nValue);
}

const char* LnbTypeText(int nType)
{
    switch (nType) {
    case 0:
        return "C_LNB";
    case 1:
        return "Ku_LNB";
    case 2:
        return "UNIV_LNB";
    default:
        return "";
    }
}

const char* Diseqc10Text(int nPort)
{
    static const char* const kTexts[] = {"-", "A", "B", "C", "D", "mini A", "mini B"};
    // Negative indexes and indexes past the table give an empty text instead of reading outside
    // the table.
    return nPort >= 0 && nPort < 7 ? kTexts[nPort] : "";
}

const char* Diseqc11Text(int nPort)
{
    static const char* const kTexts[] = {"-", "A", "B", "C", "D"};
    return nPort >= 0 && nPort < 5 ? kTexts[nPort] : "";
}

const char* ToneText(int nTone)
{
    switch (nTone) {
    case 0:
        return "OFF";
    case 1:
        return "ON";
    case 2:
        return "AUTO";
    default:
        return "";
    }
}

}  // namespace

CRecordListCtrl::CRecordListCtrl(QWidget* pParent)
    : QTreeView(pParent), m_pModel(new CRecordListModel(this))
{
    setHeader(new CSortHeaderView(this));
    setModel(m_pModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Several rows can be selected at once, always as whole rows.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by whole rows keeps the first visible row flush with the top, so GetTopIndex and
    // GetCountPerPage describe whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own sorting stays off; rows change order only through ReorderRows, which
    // CListSorter calls.
    setSortingEnabled(false);
    // Qt's drag stays off until EnableBeginDrag; even when it is on, startDrag only emits
    // BeginDrag.
    setDragEnabled(false);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setDefaultAlignment(kLeft);

    // Odd rows (second, fourth, ...) are shaded; the view's alternation
    // follows the rows' current indexes.
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, kShadeColor);
    setPalette(pal);

    // Any change to the selection or to the set of rows drops the cached SelectedRows list; it is
    // rebuilt on the next read.
    auto invalidate = [this] { m_bSelectedRowsValid = false; };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, invalidate);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, invalidate);
    connect(m_pModel, &QAbstractItemModel::layoutChanged, this, invalidate);
    // A change of the rows or columns themselves needs the full layout.
    auto relayout = [this] { m_bReorderOnly = false; };
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(m_pModel, &QAbstractItemModel::rowsMoved, this, relayout);
    connect(m_pModel, &QAbstractItemModel::columnsInserted, this, relayout);
    connect(m_pModel, &QAbstractItemModel::columnsRemoved, this, relayout);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, relayout);
}

CRecordListCtrl::~CRecordListCtrl() = default;

// ---------------------------------------------------------------- columns

void CRecordListCtrl::InsertColumnSet(int nSet)
{
    const std::vector<ColumnDef>* pSet = nullptr;
    switch (nSet) {
    case kColumnSetChannels:
        pSet = &kChannelSet;
        break;
    case kColumnSetSatellites:
        pSet = &kSatelliteSet;
        break;
    case kColumnSetTps:
        pSet = &kTpSet;
        break;
    case kColumnSetLnbs:
        pSet = &kLnbSet;
        break;
    default:
        return;
    }
    for (const ColumnDef& def : *pSet)
        InsertColumn(GetColumnCount(), QString::fromLatin1(def.pszTitle), def.align, def.nWidth);
}

int CRecordListCtrl::InsertColumn(int nCol, const QString& strTitle, Qt::Alignment align,
                                  int nWidth)
{
    // The widths of the columns right of nCol move with them.
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c)
        widths.push_back(columnWidth(c));
    nCol = m_pModel->InsertColumn(nCol, strTitle, align);
    // The new width goes in at the position the model reports back. Example: widths 45, 150, 54
    // and a column inserted at 1 with width 80 give 45, 80, 150, 54.
    widths.insert(widths.begin() + nCol, nWidth);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        setColumnWidth(c, widths[static_cast<size_t>(c)]);
    return nCol;
}

int CRecordListCtrl::GetColumnCount() const
{
    return m_pModel->columnCount();
}

void CRecordListCtrl::SetHeaderSortArrow(int nCol, const QPixmap& arrow)
{
    m_pModel->SetSortArrow(nCol, arrow);
}

void CRecordListCtrl::SetHeaderAlignment(int nCol, Qt::Alignment align)
{
    m_pModel->SetHeaderAlignment(nCol, align);
}

// ------------------------------------------------------------------- rows

int CRecordListCtrl::GetItemCount() const
{
    return m_pModel->rowCount();
}

int CRecordListCtrl::InsertItem(int nRow, const QString& strText)
{
    return m_pModel->InsertRow(nRow, strText);
}

bool CRecordListCtrl::DeleteItem(int nRow)
{
    return m_pModel->RemoveRow(nRow);
}

void CRecordListCtrl::DeleteItems(std::vector<int> rows)
{
    const int nCount = GetItemCount();
    // Sorts the rows and drops duplicates and out-of-range rows: {5, 2, 5, 99} in a list of 10
    // rows becomes {2, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [nCount](int r) { return r < 0 || r >= nCount; });
    if (rows.empty())
        return;
    // Scattered rows go in one reset of the model, which forgets the
    // selection and the scroll position: keep both for the rows that stay.
    std::vector<int> keepSelected;
    size_t nNext = 0;
    int nRemovedAbove = 0;
    // Example: rows to delete {2, 5}, selected {1, 3, 5, 7}: 1 stays 1, 3 becomes 2, 5 is dropped
    // and 7 becomes 5. SelectedRows holds visible rows only, so hidden rows do not stay selected.
    for (int r : SelectedRows()) {
        while (nNext < rows.size() && rows[nNext] < r) {
            ++nNext;
            ++nRemovedAbove;
        }
        if (nNext < rows.size() && rows[nNext] == r)
            continue;
        keepSelected.push_back(r - nRemovedAbove);
    }
    const int nTop = GetTopIndex();
    // The new top is the old top minus the deleted rows above it: top 10 with {2, 5, 12} deleted
    // gives 8.
    const int nTopAfter = nTop - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), nTop) -
                                                  rows.begin());
    m_pModel->RemoveRows(rows);
    // This has to come after RemoveRows, because keepSelected holds indexes from after the
    // removal.
    SelectRows(keepSelected);
    if (nTopAfter > 0 && nTopAfter < GetItemCount())
        scrollTo(m_pModel->index(nTopAfter, 0), QAbstractItemView::PositionAtTop);
}

void CRecordListCtrl::DeleteAllItems()
{
    m_pModel->Clear();
}

QString CRecordListCtrl::GetItemText(int nRow, int nCol) const
{
    return m_pModel->Text(nRow, nCol);
}

bool CRecordListCtrl::SetItemText(int nRow, int nCol, const QString& strText)
{
    return m_pModel->SetText(nRow, nCol, strText);
}

int CRecordListCtrl::GetItemData(int nRow) const
{
    return m_pModel->Data(nRow);
}

bool CRecordListCtrl::SetItemData(int nRow, int nData)
{
    return m_pModel->SetData(nRow, nData);
}

const std::vector<int>& CRecordListCtrl::SelectedRows() const
{
    // Built from the selection ranges, skipping hidden rows, then sorted and made unique so that
    // IsRowSelected and GetNextSelectedRow can binary-search it.
    if (!m_bSelectedRowsValid) {
        m_selectedRows.clear();
        for (const QItemSelectionRange& range : selectionModel()->selection()) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                // Hidden rows are left out, so every caller that reads the selection sees visible
                // rows only.
                if (!isRowHidden(r, QModelIndex()))
                    m_selectedRows.push_back(r);
            }
        }
        std::sort(m_selectedRows.begin(), m_selectedRows.end());
        m_selectedRows.erase(std::unique(m_selectedRows.begin(), m_selectedRows.end()),
                             m_selectedRows.end());
        m_bSelectedRowsValid = true;
    }
    return m_selectedRows;
}

void CRecordListCtrl::SelectRows(const std::vector<int>& rows)
{
    // Runs of neighbouring rows become one range each.
    QItemSelection selection;
    const int nLastColumn = std::max(GetColumnCount() - 1, 0);
    // Runs are found between neighbours in the given order, so ascending input gives the fewest
    // ranges: {3, 4, 5, 9} gives 3 to 5 and 9, each range spanning every column.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.append(QItemSelectionRange(m_pModel->index(rows[i], 0),
                                             m_pModel->index(rows[j], nLastColumn)));
        i = j + 1;
    }
    // ClearAndSelect replaces the whole selection, so an empty vector deselects everything.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool CRecordListCtrl::IsRowSelected(int nRow) const
{
    const std::vector<int>& rows = SelectedRows();
    return std::binary_search(rows.begin(), rows.end(), nRow);
}

void CRecordListCtrl::SetRowSelected(int nRow, bool bSelected)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    // Changes this one row and leaves the other rows' selection as it is, unlike SelectRows.
    selectionModel()->select(m_pModel->index(nRow, 0), (bSelected ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::Deselect) |
                                                               QItemSelectionModel::Rows);
}

int CRecordListCtrl::GetSelectedCount() const
{
    return static_cast<int>(SelectedRows().size());
}

int CRecordListCtrl::GetNextSelectedRow(int nAfter) const
{
    const std::vector<int>& rows = SelectedRows();
    // upper_bound finds the first selected row strictly after nAfter, so -1 starts at the first
    // selected row; -1 is returned when none is left.
    const auto it = std::upper_bound(rows.begin(), rows.end(), nAfter);
    return it == rows.end() ? -1 : *it;
}

int CRecordListCtrl::GetTopIndex() const
{
    if (GetItemCount() == 0)
        return 0;
    // Point (1, 1) of the viewport lies in the first visible row; if nothing is at that point, 0
    // is returned.
    const QModelIndex index = indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

int CRecordListCtrl::GetCountPerPage() const
{
    int nRowHeight = 0;
    if (GetItemCount() > 0)
        nRowHeight = rowHeight(m_pModel->index(0, 0));
    // With no rows, or a zero row height, the font height plus 4 pixels is used instead. Example:
    // a viewport 400 high with rows 20 high gives 20; a partly shown last row is not counted.
    if (nRowHeight <= 0)
        nRowHeight = fontMetrics().height() + 4;
    return viewport()->height() / nRowHeight;
}

int CRecordListCtrl::RowAt(const QPoint& ptViewport) const
{
    const QModelIndex index = indexAt(ptViewport);
    return index.isValid() ? index.row() : -1;
}

QRect CRecordListCtrl::GetRowRect(int nRow) const
{
    if (nRow < 0 || nRow >= GetItemCount())
        return QRect();
    const QRect itemRect = visualRect(m_pModel->index(nRow, 0));
    int nWidth = 0;
    for (int c = 0; c < header()->count(); ++c)
        nWidth += header()->sectionSize(c);
    // The rectangle spans every column, starting at the header's scroll offset, so it begins left
    // of the viewport when the list is scrolled sideways; its width is the sum of all sections.
    return QRect(-header()->offset(), itemRect.top(), nWidth, itemRect.height());
}

void CRecordListCtrl::EnsureRowVisible(int nRow)
{
    if (nRow >= 0 && nRow < GetItemCount())
        scrollTo(m_pModel->index(nRow, 0), QAbstractItemView::EnsureVisible);
}

void CRecordListCtrl::ReorderRows(const std::vector<int>& order)
{
    // An order of the wrong length is ignored. Otherwise the row now at order[i] moves to position
    // i.
    if (order.size() != static_cast<size_t>(GetItemCount()))
        return;
    // A layout still owed for an earlier change is done first, in full; the
    // one the reorder asks for is then only this reorder's.
    executeDelayedItemsLayout();
    m_pModel->Reorder(order);
    // Hidden rows are left out of the view's layout, so which positions it
    // shows changes with the order: then it lays the rows out again.
    m_bReorderOnly = !m_bAnyHidden;
}

void CRecordListCtrl::doItemsLayout()
{
    // The view's rows stand for positions (index(r, 0)), which a reorder
    // keeps: nothing to lay out again, only geometry and a repaint.
    if (m_bReorderOnly) {
        // Cleared before use, so only the one layout after a reorder takes the short path.
        m_bReorderOnly = false;
        QAbstractItemView::doItemsLayout();  // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    QTreeView::doItemsLayout();
}

void CRecordListCtrl::changeEvent(QEvent* pEvent)
{
    // A new font or style changes the row height: the next layout is full.
    m_bReorderOnly = false;
    QTreeView::changeEvent(pEvent);
}

void CRecordListCtrl::GetItemNumbers(int nCol, std::vector<int>& numbers) const
{
    m_pModel->CellNumbers(nCol, numbers);
}

void CRecordListCtrl::SetRowNumbers(int nCol, int nFirst)
{
    m_pModel->SetNumbers(nCol, nFirst);
}

void CRecordListCtrl::SetItemsHidden(const std::vector<char>& hidden)
{
    // hidden[r] nonzero hides row r, and rows past the vector's end are shown. Only rows whose
    // state changes are touched, with updates held off during the loop; m_bAnyHidden then records
    // whether any row is hidden, which ReorderRows reads.
    const int nCount = GetItemCount();
    const bool bUpdates = updatesEnabled();
    bool bAnyHidden = false;
    setUpdatesEnabled(false);
    for (int r = 0; r < nCount; ++r) {
        const bool bHide = static_cast<size_t>(r) < hidden.size() && hidden[static_cast<size_t>(r)];
        if (bHide != isRowHidden(r, QModelIndex()))
            setRowHidden(r, QModelIndex(), bHide);
        bAnyHidden = bAnyHidden || bHide;
    }
    m_bAnyHidden = bAnyHidden;
    setUpdatesEnabled(bUpdates);
    // Hiding rows does not change the selection model, so none of the connected signals fire; the
    // cached list, which skips hidden rows, is dropped here instead.
    m_bSelectedRowsValid = false;
}

bool CRecordListCtrl::IsItemHidden(int nRow) const
{
    return isRowHidden(nRow, QModelIndex());
}

int CRecordListCtrl::GetItemNumber(int nRow, int nCol) const
{
    return m_pModel->CellNumber(nRow, nCol);
}

void CRecordListCtrl::AppendItemLatin1(int nRow, int nCol, std::string& out) const
{
    m_pModel->AppendCellLatin1(nRow, nCol, out);
}

// ---------------------------------------------------------- record texts

QString CRecordListCtrl::NameText(const char* pszName, int nLen)
{
    return framework::NamesCodec::DecodeField(pszName, static_cast<size_t>(nLen));
}

QString CRecordListCtrl::PositionText(int nPosition)
{
    // The value is divided by ten and shown with one decimal, prefixed W when negative: -75 gives
    // "W   7.5" and 192 gives "E  19.2", since %6.1f pads to six characters.
    if (nPosition < 0)
        return QString::asprintf("W%6.1f", -nPosition / 10.0);
    return QString::asprintf("E%6.1f", nPosition / 10.0);
}

QString CRecordListCtrl::FecText(int nFec)
{
    static const char* const kTexts[] = {"1/2", "2/3", "3/4", "5/6", "7/8"};
    // Codes 1 to 5 map to the five texts in order; 0 and any other value give an empty text.
    return nFec >= 1 && nFec <= 5 ? QString::fromLatin1(kTexts[nFec - 1]) : QString();
}

QString CRecordListCtrl::ChannelFlagText(const ChannelRecord& rec)
{
    QString strFlag;
    // Each nonzero field adds its letter in the fixed order L, S, H: lock and hide set together
    // give "LH".
    if (rec.lock != 0)
        strFlag += QLatin1Char('L');
    if (rec.cas_type != 0)
        strFlag += QLatin1Char('S');
    if (rec.hide != 0)
        strFlag += QLatin1Char('H');
    return strFlag;
}

// --------------------------------------------------------- record rows

void CRecordListCtrl::SetChannelRowTexts(int nRow, const ChannelRecord& rec)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    ChannelRowRecord row;
    // The row is filled from the database's row form of the record; out-of-range rows were already
    // ignored above.
    m_db.GetChannelRow(rec, &row);
    m_pModel->SetChannelRow(nRow, row);
}

int CRecordListCtrl::InsertChannelRow(const ChannelRecord& rec)
{
    ChannelRowRecord row;
    m_db.GetChannelRow(rec, &row);
    return m_pModel->AppendChannelRows(&row, 1);
}

int CRecordListCtrl::InsertSatelliteRow(const SatRecord& rec)
{
    return m_pModel->AppendSatellite(rec);
}

void CRecordListCtrl::InsertTpRow(const TpRecord& rec)
{
    m_pModel->AppendTp(rec);
}

void CRecordListCtrl::InsertLnbRow(int nSlot, const LnbRecord& rec)
{
    // Slots are shown 1-based: slot 0 appears as "1".
    const int nRow = InsertItem(GetItemCount(), Num(nSlot + 1));
    if (nRow < 0)
        return;
    // An invalid record gets placeholder texts in the five cells and returns early, with no
    // satellite read.
    if (rec.valid == 0) {
        const QString strNoData = QStringLiteral("No data");
        const QString strNone = QStringLiteral("-");
        SetItemText(nRow, 1, strNoData);
        SetItemText(nRow, 2, strNoData);
        SetItemText(nRow, 3, strNone);
        SetItemText(nRow, 4, strNoData);
        SetItemText(nRow, 5, strNone);
        return;
    }
    SetItemText(nRow, 1, QString::fromLatin1(LnbTypeText(rec.lnb_type)));
    SetItemText(nRow, 2, Num(rec.lo_freq));
    QString strDiseqc;
    // A motor_diseqc of 1 shows "1.2" and any other nonzero value "1.3"; zero shows the two port
    // texts joined, so ports 1 and 0 give "A / -".
    if (rec.motor_diseqc != 0) {
        strDiseqc = rec.motor_diseqc == 1 ? QStringLiteral("1.2") : QStringLiteral("1.3");
    } else {
        strDiseqc = QString::fromLatin1(Diseqc10Text(rec.diseqc10)) + QStringLiteral(" / ") +
                    QString::fromLatin1(Diseqc11Text(rec.diseqc11));
    }
    SetItemText(nRow, 3, strDiseqc);
    SatRecord sat{};
    m_db.GetSatellite(rec.SAT_ID, &sat);
    SetItemText(nRow, 4, NameText(sat.Name, kNameLen));
    SetItemText(nRow, 5, QString::fromLatin1(ToneText(rec.tone22k)));
}

// ---------------------------------------------------------------- loaders

int CRecordListCtrl::LoadRecords(int nKind)
{
    // Returns 1 once rows are loaded and 0 when the database lists none; an unknown kind returns 1
    // with nothing loaded.
    if (nKind == kLoadChannels) {
        // One read gives each channel with what its row shows; the rows
        // keep the values and make their texts when shown.
        ChannelRowRecord* pList = nullptr;
        const int nCount = m_db.ListChannelRows(&pList);
        if (nCount <= 0)
            return 0;
        // All channel rows go to the model in one call, while satellites below are appended one
        // per call. The array the database returned is freed with delete[] afterwards.
        m_pModel->AppendChannelRows(pList, nCount);
        delete[] pList;
        return 1;
    }
    if (nKind == kLoadSatellites) {
        SatRecord* pList = nullptr;
        const int nCount = m_db.ListSatellites(&pList);
        if (nCount <= 0)
            return 0;
        for (int i = 0; i < nCount; ++i)
            InsertSatelliteRow(pList[i]);
        delete[] pList;
        return 1;
    }
    return 1;
}

int CRecordListCtrl::LoadTpRows(int nSatId)
{
    TpRecord* pList = nullptr;
    const int nCount = m_db.ListTps(static_cast<uint16_t>(nSatId), &pList);
    if (nCount <= 0)
        return 0;
    for (int i = 0; i < nCount; ++i)
        InsertTpRow(pList[i]);
    delete[] pList;
    return 1;
}

int CRecordListCtrl::LoadFavListRows(int nFavGrpId)
{
    FavListRecord* pList = nullptr;
    const int nCount = m_db.ListFavList(static_cast<uint16_t>(nFavGrpId), &pList);
    // An empty favourite list still returns 1. Only a failed insert returns 0, and the remaining
    // entries are then skipped; each row's item data is the record's FAVList_ID.
    int nResult = 1;
    for (int j = 0; j < nCount; ++j) {
        const int nRow = InsertItem(GetItemCount(), NameText(pList[j].Name, kNameLen));
        if (nRow < 0) {
            nResult = 0;
            break;
        }
        SetItemData(nRow, pList[j].FAVList_ID);
    }
    delete[] pList;
    return nResult;
}

// --------------------------------------------------------------- painting

void CRecordListCtrl::paintEvent(QPaintEvent* pEvent)
{
    QTreeView::paintEvent(pEvent);
    // The grid is drawn over the view's own painting, after it.
    PaintGrid();
}

void CRecordListCtrl::PaintGrid()
{
    // Column lines and a frame around the rows that exist; below the last
    // row the background stays empty. Viewport coordinates: the header
    // lies above y = 0.
    QWidget* pViewport = viewport();
    const int nClientWidth = pViewport->width();
    const int nClientHeight = pViewport->height();
    const int nRows = GetItemCount();
    const int nTop = 0;

    int nBottom = nTop;
    if (nRows > 0) {
        const QRect lastRect = visualRect(m_pModel->index(nRows - 1, 0));
        const int nLastBottom = lastRect.top() + lastRect.height();
        // The grid ends at the last row's bottom, clipped to the viewport: three rows 20 high
        // starting at 0 end at 60, so lines run to y 62 and nothing is drawn below.
        nBottom = nLastBottom >= nClientHeight ? nClientHeight : std::max(nLastBottom, nTop);
    }

    QPainter painter(pViewport);
    painter.setPen(QPen(kGridColor, 1));
    int x = -header()->offset();
    const int nColumns = header()->count();
    // x follows the right edge of each column from the scroll offset. The loop stops at the first
    // edge past the viewport, and the last x also ends the bottom and top lines.
    for (int i = 0; i < nColumns; ++i) {
        x += header()->sectionSize(i);
        if (x >= nClientWidth)
            break;
        if (nBottom > nTop)
            painter.drawLine(x - 1, nTop + 2, x - 1, nBottom + 2);
    }
    // With no rows nBottom stays 0, so neither the frame nor the column lines are drawn.
    if (nTop != nBottom) {
        painter.drawLine(1, nTop + 2, 1, nBottom + 2);
        painter.drawLine(1, nBottom + 2, x, nBottom + 2);
        if (nRows > 0)
            painter.drawLine(1, nTop + 1, x, nTop + 1);
    }
}

// ------------------------------------------------------------- drag image

QPixmap CRecordListCtrl::CreateMultiDragImage(QPoint* pTopLeft)
{
    if (GetNextSelectedRow(-1) < 0)
        return QPixmap();

    // Only the selected rows that are on screen are pictured, each clipped to the viewport width;
    // the image covers their bounding box.
    const int nFirst = GetTopIndex();
    const int nLast = std::min(nFirst + GetCountPerPage() - 1, GetItemCount() - 1);
    const int nClientWidth = viewport()->width();
    std::vector<QRect> rowRects;
    QRect bounds;
    for (int r = nFirst; r <= nLast; ++r) {
        if (!IsRowSelected(r))
            continue;
        QRect rect = GetRowRect(r);
        rect.setLeft(std::max(rect.left(), 0));
        rect.setRight(std::min(rect.right(), nClientWidth - 1));
        rowRects.push_back(rect);
        bounds = bounds.united(rect);
    }
    if (bounds.isEmpty())
        return QPixmap();

    QPixmap image(bounds.size());
    if (image.isNull())
        return QPixmap();
    // The image starts filled with kDragTransparent and that colour becomes the mask, so the gaps
    // between rows that are not neighbours come out see-through.
    image.fill(kDragTransparent);
    {
        QPainter painter(&image);
        for (const QRect& rect : rowRects)
            viewport()->render(&painter, rect.topLeft() - bounds.topLeft(), QRegion(rect),
                               QWidget::DrawChildren);
    }
    image.setMask(image.createMaskFromColor(kDragTransparent, Qt::MaskInColor));
    // The image's corner is returned in viewport coordinates.
    if (pTopLeft)
        *pTopLeft = bounds.topLeft();
    return image;
}

// -------------------------------------------------------------- begin drag

void CRecordListCtrl::EnableBeginDrag(bool bEnable)
{
    setDragEnabled(bEnable);
}

void CRecordListCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    // The press point is kept for startDrag, which runs later and receives no position.
    if (pEvent->button() == Qt::LeftButton)
        m_ptPress = pEvent->position().toPoint();
    QTreeView::mousePressEvent(pEvent);
}

void CRecordListCtrl::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The last global pointer position is the one sent with BeginDrag.
    m_ptPointer = pEvent->globalPosition().toPoint();
    QTreeView::mouseMoveEvent(pEvent);
}

void CRecordListCtrl::startDrag(Qt::DropActions)
{
    // The view's item machinery decided a drag begins; no drag-and-drop
    // protocol runs, the view takes it from here.
    const int nRow = RowAt(m_ptPress);
    if (nRow >= 0)
        emit BeginDrag(nRow, m_ptPointer);
}
