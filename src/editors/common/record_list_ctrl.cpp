#include "editors/common/record_list_ctrl.h"

#include "editors/common/sort_header_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Where a column keeps the alignment of its cells (the header's own
// alignment changes with the sort indicator).
constexpr int kCellAlignRole = Qt::UserRole + 2;

struct ColumnDef {
    const char* pszTitle;
    Qt::Alignment align;
    int nWidth;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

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

CRecordListCtrl::CRecordListCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setHeader(new CSortHeaderView(this));
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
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
    const int nCount = GetColumnCount();
    nCol = std::clamp(nCol, 0, nCount);
    // QTreeWidget has no column insertion: grow by one and shift the
    // header texts and the cells right of nCol.
    QTreeWidgetItem* pHeader = headerItem();
    setColumnCount(nCount + 1);
    for (int c = nCount; c > nCol; --c) {
        pHeader->setText(c, pHeader->text(c - 1));
        pHeader->setTextAlignment(c, Qt::Alignment(pHeader->textAlignment(c - 1)));
        pHeader->setData(c, kCellAlignRole, pHeader->data(c - 1, kCellAlignRole));
        setColumnWidth(c, columnWidth(c - 1));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* pItem = topLevelItem(r);
            pItem->setText(c, pItem->text(c - 1));
            pItem->setTextAlignment(c, Qt::Alignment(pItem->textAlignment(c - 1)));
        }
    }
    pHeader->setText(nCol, strTitle);
    pHeader->setTextAlignment(nCol, align);
    pHeader->setData(nCol, kCellAlignRole, static_cast<int>(align));
    pHeader->setData(nCol, kSortArrowRole, QVariant());
    setColumnWidth(nCol, nWidth);
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* pItem = topLevelItem(r);
        pItem->setText(nCol, QString());
        pItem->setTextAlignment(nCol, align);
    }
    return nCol;
}

int CRecordListCtrl::GetColumnCount() const
{
    return columnCount();
}

void CRecordListCtrl::ApplyColumnAlignment(QTreeWidgetItem* pItem) const
{
    const QTreeWidgetItem* pHeader = headerItem();
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant align = pHeader->data(c, kCellAlignRole);
        pItem->setTextAlignment(c, align.isValid() ? Qt::Alignment(align.toInt()) : kLeft);
    }
}

// ------------------------------------------------------------------- rows

QTreeWidgetItem* CRecordListCtrl::Item(int nRow) const
{
    if (nRow < 0 || nRow >= topLevelItemCount())
        return nullptr;
    return topLevelItem(nRow);
}

int CRecordListCtrl::GetItemCount() const
{
    return topLevelItemCount();
}

int CRecordListCtrl::InsertItem(int nRow, const QString& strText)
{
    if (columnCount() == 0)
        return -1;
    nRow = std::clamp(nRow, 0, topLevelItemCount());
    auto* pItem = new QTreeWidgetItem;
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    pItem->setText(0, strText);
    ApplyColumnAlignment(pItem);
    insertTopLevelItem(nRow, pItem);
    return nRow;
}

bool CRecordListCtrl::DeleteItem(int nRow)
{
    QTreeWidgetItem* pItem = Item(nRow);
    if (!pItem)
        return false;
    delete takeTopLevelItem(nRow);
    return true;
}

void CRecordListCtrl::DeleteAllItems()
{
    clear();
}

QString CRecordListCtrl::GetItemText(int nRow, int nCol) const
{
    const QTreeWidgetItem* pItem = Item(nRow);
    if (!pItem || nCol < 0 || nCol >= columnCount())
        return QString();
    return pItem->text(nCol);
}

bool CRecordListCtrl::SetItemText(int nRow, int nCol, const QString& strText)
{
    QTreeWidgetItem* pItem = Item(nRow);
    if (!pItem || nCol < 0 || nCol >= columnCount())
        return false;
    pItem->setText(nCol, strText);
    return true;
}

int CRecordListCtrl::GetItemData(int nRow) const
{
    const QTreeWidgetItem* pItem = Item(nRow);
    return pItem ? pItem->data(0, Qt::UserRole).toInt() : 0;
}

bool CRecordListCtrl::SetItemData(int nRow, int nData)
{
    QTreeWidgetItem* pItem = Item(nRow);
    if (!pItem)
        return false;
    pItem->setData(0, Qt::UserRole, nData);
    return true;
}

bool CRecordListCtrl::IsRowSelected(int nRow) const
{
    const QTreeWidgetItem* pItem = Item(nRow);
    return pItem && pItem->isSelected();
}

void CRecordListCtrl::SetRowSelected(int nRow, bool bSelected)
{
    if (QTreeWidgetItem* pItem = Item(nRow))
        pItem->setSelected(bSelected);
}

int CRecordListCtrl::GetSelectedCount() const
{
    int nCount = 0;
    for (int r = 0; r < topLevelItemCount(); ++r)
        nCount += topLevelItem(r)->isSelected() ? 1 : 0;
    return nCount;
}

int CRecordListCtrl::GetNextSelectedRow(int nAfter) const
{
    for (int r = std::max(nAfter + 1, 0); r < topLevelItemCount(); ++r) {
        if (topLevelItem(r)->isSelected())
            return r;
    }
    return -1;
}

int CRecordListCtrl::GetTopIndex() const
{
    if (topLevelItemCount() == 0)
        return 0;
    const QModelIndex index = indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

int CRecordListCtrl::GetCountPerPage() const
{
    int nRowHeight = 0;
    if (topLevelItemCount() > 0)
        nRowHeight = visualItemRect(topLevelItem(0)).height();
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
    const QTreeWidgetItem* pItem = Item(nRow);
    if (!pItem)
        return QRect();
    const QRect itemRect = visualItemRect(pItem);
    int nWidth = 0;
    for (int c = 0; c < header()->count(); ++c)
        nWidth += header()->sectionSize(c);
    return QRect(-header()->offset(), itemRect.top(), nWidth, itemRect.height());
}

void CRecordListCtrl::EnsureRowVisible(int nRow)
{
    if (QTreeWidgetItem* pItem = Item(nRow))
        scrollToItem(pItem, QAbstractItemView::EnsureVisible);
}

void CRecordListCtrl::SortItems(const std::function<int(int, int)>& compare)
{
    const int nCount = topLevelItemCount();
    if (nCount < 2)
        return;
    QTreeWidgetItem* pCurrent = currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (int r = 0; r < nCount; ++r) {
        if (topLevelItem(r)->isSelected())
            selected.push_back(topLevelItem(r));
    }
    QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(),
                     [&compare](QTreeWidgetItem* pA, QTreeWidgetItem* pB) {
                         return compare(pA->data(0, Qt::UserRole).toInt(),
                                        pB->data(0, Qt::UserRole).toInt()) < 0;
                     });
    addTopLevelItems(items);
    if (pCurrent)
        setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* pItem : selected)
        pItem->setSelected(true);
}

// ---------------------------------------------------------- record texts

QString CRecordListCtrl::Latin1Name(const char* pszName, int nLen)
{
    return QString::fromLatin1(pszName,
                               static_cast<qsizetype>(strnlen(pszName, static_cast<size_t>(nLen))));
}

QString CRecordListCtrl::PositionText(int nPosition)
{
    if (nPosition < 0)
        return QString::asprintf("W%6.1f", -nPosition / 10.0);
    return QString::asprintf("E%6.1f", nPosition / 10.0);
}

QString CRecordListCtrl::FecText(int nFec)
{
    static const char* const kTexts[] = {"1/2", "2/3", "3/4", "5/6", "7/8"};
    return nFec >= 1 && nFec <= 5 ? QString::fromLatin1(kTexts[nFec - 1]) : QString();
}

QString CRecordListCtrl::ChannelFlagText(const ChannelRecord& rec)
{
    QString strFlag;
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
    SetItemText(nRow, 0, Num(rec.ch_order));
    SetItemText(nRow, 1, Latin1Name(rec.name, kNameLen));
    SetItemText(nRow, 2, rec.media_mode != 0 ? QStringLiteral("Radio") : QStringLiteral("TV"));

    SatRecord sat{};
    m_db.GetSatellite(static_cast<uint16_t>(rec.sat_id), &sat);
    SetItemText(nRow, 3, Latin1Name(sat.Name, kNameLen));

    TpRecord tp{};
    m_db.GetTpTuning(static_cast<uint16_t>(rec.nit_id), &tp);
    SetItemText(nRow, 4, Num(tp.frequency / 1000));
    SetItemText(nRow, 5, Num(tp.symbol_rate));
    SetItemText(nRow, 6, tp.pol != 0 ? QStringLiteral("H") : QStringLiteral("V"));

    SetItemText(nRow, 7, Num(rec.pg_id));
    SetItemText(nRow, 8, Num(rec.video_pid));
    SetItemText(nRow, 9, Num(rec.audio_pid));
    SetItemText(nRow, 10, Num(rec.pcr_pid));
    SetItemText(nRow, 11, Num(rec.pmt_pid));
    SetItemText(nRow, 12, ChannelFlagText(rec));

    ProviderRecord provider{};
    m_db.GetProvider(static_cast<uint16_t>(rec.SDT_ID), &provider);
    SetItemText(nRow, 13, Latin1Name(provider.provider_name, kProviderNameLen));
}

int CRecordListCtrl::InsertChannelRow(const ChannelRecord& rec)
{
    const int nRow = InsertItem(GetItemCount(), Num(rec.ch_order));
    if (nRow < 0)
        return -1;
    SetChannelRowTexts(nRow, rec);
    SetItemData(nRow, rec.ch_id);
    return nRow;
}

int CRecordListCtrl::InsertSatelliteRow(const SatRecord& rec)
{
    const int nRow = InsertItem(GetItemCount(), Num(rec.SAT_seq));
    if (nRow < 0)
        return -1;
    SetItemText(nRow, 1, Latin1Name(rec.Name, kNameLen));
    SetItemText(nRow, 2, PositionText(rec.position));
    SetItemData(nRow, rec.SAT_ID);
    return nRow;
}

void CRecordListCtrl::InsertTpRow(const TpRecord& rec)
{
    const int nRow = InsertItem(GetItemCount(), Num(rec.frequency / 1000));
    if (nRow < 0)
        return;
    SetItemText(nRow, 1, Num(rec.symbol_rate));
    SetItemText(nRow, 2, rec.pol != 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
    SetItemText(nRow, 3, FecText(rec.fec));
    SetItemData(nRow, rec.NIT_ID);
}

void CRecordListCtrl::InsertLnbRow(int nSlot, const LnbRecord& rec)
{
    const int nRow = InsertItem(GetItemCount(), Num(nSlot + 1));
    if (nRow < 0)
        return;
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
    if (rec.motor_diseqc != 0) {
        strDiseqc = rec.motor_diseqc == 1 ? QStringLiteral("1.2") : QStringLiteral("1.3");
    } else {
        strDiseqc = QString::fromLatin1(Diseqc10Text(rec.diseqc10)) + QStringLiteral(" / ") +
                    QString::fromLatin1(Diseqc11Text(rec.diseqc11));
    }
    SetItemText(nRow, 3, strDiseqc);
    SatRecord sat{};
    m_db.GetSatellite(rec.SAT_ID, &sat);
    SetItemText(nRow, 4, Latin1Name(sat.Name, kNameLen));
    SetItemText(nRow, 5, QString::fromLatin1(ToneText(rec.tone22k)));
}

// ---------------------------------------------------------------- loaders

int CRecordListCtrl::LoadRecords(int nKind)
{
    if (nKind == kLoadChannels) {
        ChannelRecord* pList = nullptr;
        const int nCount = m_db.ListChannels(&pList);
        if (nCount <= 0)
            return 0;
        for (int i = 0; i < nCount; ++i)
            InsertChannelRow(pList[i]);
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
    int nResult = 1;
    for (int j = 0; j < nCount; ++j) {
        const int nRow = InsertItem(GetItemCount(), Latin1Name(pList[j].Name, kNameLen));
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
    QTreeWidget::paintEvent(pEvent);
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
    const int nRows = topLevelItemCount();
    const int nTop = 0;

    int nBottom = nTop;
    if (nRows > 0) {
        const QRect lastRect = visualItemRect(topLevelItem(nRows - 1));
        const int nLastBottom = lastRect.top() + lastRect.height();
        nBottom = nLastBottom >= nClientHeight ? nClientHeight : std::max(nLastBottom, nTop);
    }

    QPainter painter(pViewport);
    painter.setPen(QPen(kGridColor, 1));
    int x = -header()->offset();
    const int nColumns = header()->count();
    for (int i = 0; i < nColumns; ++i) {
        x += header()->sectionSize(i);
        if (x >= nClientWidth)
            break;
        if (nBottom > nTop)
            painter.drawLine(x - 1, nTop + 2, x - 1, nBottom + 2);
    }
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
    image.fill(kDragTransparent);
    {
        QPainter painter(&image);
        for (const QRect& rect : rowRects)
            viewport()->render(&painter, rect.topLeft() - bounds.topLeft(), QRegion(rect),
                               QWidget::DrawChildren);
    }
    image.setMask(image.createMaskFromColor(kDragTransparent, Qt::MaskInColor));
    if (pTopLeft)
        *pTopLeft = bounds.topLeft();
    return image;
}
