#pragma once
// CRecordListCtrl: the list of every editor screen (channels, satellites,
// transponders, LNB slots, favourite entries). Flat rows in a QTreeWidget;
// each row that shows a record carries the record's key as its item data
// (Qt::UserRole of column 0), and views find records by it, never by row
// position. Odd rows are shaded and a grid frames the rows that exist.

#include "db/channel_db.h"
#include "db/records.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTreeWidget>

#include <functional>

class CRecordListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Column sets of InsertColumnSet.
    static constexpr int kColumnSetChannels = 0;
    static constexpr int kColumnSetSatellites = 1;
    static constexpr int kColumnSetTps = 2;
    static constexpr int kColumnSetLnbs = 3;

    // Kinds of LoadRecords.
    static constexpr int kLoadChannels = 0;
    static constexpr int kLoadSatellites = 1;

    static constexpr int kChannelColumns = 14;

    // Role of a header item holding the sort arrow drawn right of its text.
    static constexpr int kSortArrowRole = Qt::UserRole + 1;

    static inline const QColor kShadeColor{247, 245, 243};
    static inline const QColor kGridColor{226, 216, 208};
    static inline const QColor kDragTransparent{0, 255, 0};

    explicit CRecordListCtrl(QWidget* pParent = nullptr);
    ~CRecordListCtrl() override;

    // Columns. InsertColumnSet appends the columns of one set; any other
    // number appends nothing.
    void InsertColumnSet(int nSet);
    int InsertColumn(int nCol, const QString& strTitle, Qt::Alignment align, int nWidth);
    int GetColumnCount() const;

    // Rows, in the manner of a report list: indexes count from 0.
    int GetItemCount() const;
    int InsertItem(int nRow, const QString& strText);  // new row index, -1 when refused
    bool DeleteItem(int nRow);
    void DeleteAllItems();
    QString GetItemText(int nRow, int nCol) const;
    bool SetItemText(int nRow, int nCol, const QString& strText);
    int GetItemData(int nRow) const;  // 0 when none was set
    bool SetItemData(int nRow, int nData);
    bool IsRowSelected(int nRow) const;
    void SetRowSelected(int nRow, bool bSelected);
    int GetSelectedCount() const;
    int GetNextSelectedRow(int nAfter) const;   // first selected row after nAfter, -1 when none
    int GetTopIndex() const;                    // first visible row
    int GetCountPerPage() const;                // whole rows that fit in the view
    int RowAt(const QPoint& ptViewport) const;  // row under a viewport point, -1 for none
    QRect GetRowRect(int nRow) const;           // whole row in viewport coordinates
    void EnsureRowVisible(int nRow);

    // Sorts the rows with a comparison of two rows' item data (negative: first
    // goes first). Selection and current row go with their rows.
    void SortItems(const std::function<int(int nData1, int nData2)>& compare);

    // Records to rows; rows are appended at the end.
    int InsertChannelRow(const ChannelRecord& rec);  // row index, -1 when refused
    int InsertSatelliteRow(const SatRecord& rec);    // row index, -1 when refused
    void InsertTpRow(const TpRecord& rec);
    void InsertLnbRow(int nSlot, const LnbRecord& rec);
    // The 14 texts of a channel row, as InsertChannelRow writes them.
    void SetChannelRowTexts(int nRow, const ChannelRecord& rec);

    // Loaders; none empties the list first.
    int LoadRecords(int nKind);
    int LoadTpRows(int nSatId);
    int LoadFavListRows(int nFavGrpId);

    // One image of the selected rows that are visible, composed on
    // kDragTransparent and masked by it; ptTopLeft receives the image's top
    // left corner in viewport coordinates. A null pixmap when no row is
    // selected.
    QPixmap CreateMultiDragImage(QPoint* pTopLeft);

    // Texts of the value codes, shared with the dialogs.
    static QString PositionText(int nPosition);
    static QString FecText(int nFec);
    static QString ChannelFlagText(const ChannelRecord& rec);
    static QString Latin1Name(const char* pszName, int nLen);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QTreeWidgetItem* Item(int nRow) const;
    void ApplyColumnAlignment(QTreeWidgetItem* pItem) const;
    void PaintGrid();

    CChannelDb m_db;
};
