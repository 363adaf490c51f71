#pragma once
// CRecordListCtrl: the list of every editor screen (channels, satellites,
// transponders, LNB slots, favourite entries), with the interface of a report
// list: rows by index, item text, item data, selection. A QTreeView over a
// compact model of the rows (CRecordListModel): a row keeps the values of its
// record and its texts are made when they are shown, so a list of 20,000
// channels holds no 280,000 strings. Each row that shows a record carries the
// record's key as its item data, and views find records by it, never by row
// position. Odd rows are shaded and a grid frames the rows that exist.

#include "db/channel_db.h"
#include "db/records.h"
#include "editors/common/record_list_model.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTreeView>

#include <string>
#include <vector>

class CRecordListCtrl : public QTreeView {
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
    static constexpr int kSortArrowRole = CRecordListModel::kSortArrowRole;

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
    // The header's sort indicator: an arrow pixmap drawn right of the title
    // (a null pixmap removes it), and the title's alignment.
    void SetHeaderSortArrow(int nCol, const QPixmap& arrow);
    void SetHeaderAlignment(int nCol, Qt::Alignment align);

    // Rows, in the manner of a report list: indexes count from 0.
    int GetItemCount() const;
    int InsertItem(int nRow, const QString& strText);  // new row index, -1 when refused
    bool DeleteItem(int nRow);
    // Deletes the rows listed (any order) in one step; the other rows keep
    // their selection.
    void DeleteItems(std::vector<int> rows);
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

    // Puts the rows in a new order: row i becomes the row that was at
    // order[i]. Item data, texts, selection and the current row go with their
    // rows; nothing is rewritten.
    void ReorderRows(const std::vector<int>& order);
    // Writes nFirst, nFirst + 1, ... ("%d") into column nCol of the rows
    // from the first down, in one step.
    void SetRowNumbers(int nCol, int nFirst);

    // Rows a filter hides stay in the list: every row index still counts
    // them, Renumber and the sort still see them. A hidden row never counts
    // as selected (GetNextSelectedRow, GetSelectedCount, IsRowSelected, the
    // drag image), so commands act on the rows the user can see. hidden has
    // one flag per row; rows past its end are shown. Only rows whose state
    // changes are touched, with painting suspended.
    void SetItemsHidden(const std::vector<char>& hidden);
    bool IsItemHidden(int nRow) const;
    // Sort keys of a cell without making its text: its leading decimal number
    // (as editors::ParseDecimal of the text), and its Latin-1 bytes appended
    // to out.
    int GetItemNumber(int nRow, int nCol) const;
    // GetItemNumber of every row in column nCol, in row order.
    void GetItemNumbers(int nCol, std::vector<int>& numbers) const;
    void AppendItemLatin1(int nRow, int nCol, std::string& out) const;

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

    // The begin-drag notification: with it enabled, pressing the left button
    // on a row and moving the pointer past the drag distance emits BeginDrag
    // with that row and the pointer's global position, instead of extending
    // the selection. The view then runs the drag (framework::DragHelper).
    void EnableBeginDrag(bool bEnable);

    // Texts of the value codes, shared with the dialogs.
    static QString PositionText(int nPosition);
    static QString FecText(int nFec);
    static QString ChannelFlagText(const ChannelRecord& rec);
    // A stored name (a fixed field of nLen bytes) as text, in the character
    // set of names (framework::NamesCodec).
    static QString NameText(const char* pszName, int nLen);
    // Its former name, kept for callers not yet moved.
    static QString Latin1Name(const char* pszName, int nLen) { return NameText(pszName, nLen); }

    // QTreeView: after a reorder (ReorderRows) the rows' layout stays as it
    // was, since every row has the same height and no children; any other
    // change lays the rows out again.
    void doItemsLayout() override;

signals:
    void BeginDrag(int nRow, const QPoint& ptGlobal);

protected:
    void changeEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    const std::vector<int>& SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    void PaintGrid();

    CRecordListModel* m_pModel;
    CChannelDb m_db;
    // Selected rows in ascending order, made from the selection model when
    // first asked after a change.
    mutable std::vector<int> m_selectedRows;
    mutable bool m_bSelectedRowsValid = false;
    // True from a reorder until the next layout, unless anything else that
    // needs one happened in between.
    bool m_bReorderOnly = false;
    // Some row may be hidden (set by SetItemsHidden; rows removed later may
    // have taken the hidden ones with them).
    bool m_bAnyHidden = false;
    QPoint m_ptPress;    // viewport point of the last left press
    QPoint m_ptPointer;  // global point of the last mouse move
};
