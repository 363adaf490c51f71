#pragma once
// CRecordListModel: the rows of a CRecordListCtrl, kept small. A row that
// shows a channel, a satellite or a transponder holds only the values its
// texts are made of (a channel's satellite and provider names as indexes
// into one table of names), and the texts are made when they are asked for;
// a row filled with texts (InsertItem, SetItemText, LNB and favourite rows)
// keeps those texts. Every row carries its item data. Columns hold their
// title, the alignment of their cells and of their title, and the sort
// arrow.
//
// Sorting reorders the rows in one step (Reorder); the item data and texts
// travel with their rows. The rows stay where they are in memory and only
// their positions are reordered, so a sort moves four bytes per row.

#include "db/records.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class CRecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Header data role of the sort arrow pixmap (CSortHeaderView draws it).
    static constexpr int kSortArrowRole = Qt::UserRole + 1;

    // What a channel row shows besides the channel itself: the looked-up
    // satellite name, transponder tuning and provider name (names as
    // InternName gave them).
    struct ChannelLookups {
        uint32_t nSatName = 0;
        int nFrequency = 0;  // kHz
        int nSymbolRate = 0;
        int nPol = 0;
        uint32_t nProviderName = 0;
    };

    explicit CRecordListModel(QObject* pParent = nullptr);
    ~CRecordListModel() override;

    // Columns.
    int InsertColumn(int nCol, const QString& strTitle, Qt::Alignment align);
    void SetHeaderAlignment(int nCol, Qt::Alignment align);
    void SetSortArrow(int nCol, const QPixmap& arrow);  // a null pixmap removes it

    // Rows.
    int InsertRow(int nRow, const QString& strText);  // -1 when there are no columns
    bool RemoveRow(int nRow);
    // Removes the rows listed (ascending, no duplicates) in one step.
    void RemoveRows(const std::vector<int>& rows);
    void Clear();
    QString Text(int nRow, int nCol) const;
    bool SetText(int nRow, int nCol, const QString& strText);
    int Data(int nRow) const;
    bool SetData(int nRow, int nData);

    // Names shown by channel rows, each kept once: the index of a name.
    uint32_t InternName(const char* pszName, size_t nMaxLen);

    // Record rows, appended; the row index, -1 when there are no columns.
    int AppendChannel(const ChannelRecord& rec, const ChannelLookups& lookups);
    // Appends nCount channel rows at once; lookUp gives each its look-ups.
    int AppendChannels(const ChannelRecord* pRecs, int nCount,
                       const std::function<ChannelLookups(const ChannelRecord&)>& lookUp);
    int AppendSatellite(const SatRecord& rec);
    int AppendTp(const TpRecord& rec);
    // Makes an existing row show a channel (its texts are replaced, its item
    // data stays).
    bool SetChannel(int nRow, const ChannelRecord& rec, const ChannelLookups& lookups);
    // The same from the channel list's rows (CChannelDb::ListChannelRows,
    // GetChannelRow), which carry their look-ups.
    int AppendChannelRows(const ChannelRowRecord* pRows, int nCount);
    bool SetChannelRow(int nRow, const ChannelRowRecord& row);

    // Column nCol of row r becomes the text of nFirst + r, for every row, with
    // one change notification.
    void SetNumbers(int nCol, int nFirst);
    // Sort keys without making the texts: the cell's leading decimal number,
    // and the cell's Latin-1 bytes appended to out.
    int CellNumber(int nRow, int nCol) const;
    // CellNumber of every row in column nCol, in row order, into out.
    void CellNumbers(int nCol, std::vector<int>& out) const;
    void AppendCellLatin1(int nRow, int nCol, std::string& out) const;
    // Puts the rows in a new order: row i becomes the row that was at
    // order[i]. Persistent indexes (the current row) follow their rows.
    void Reorder(const std::vector<int>& order);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct ChannelCells {
        int32_t nOrder;
        int32_t nFrequency;  // shown: kHz / 1000
        int32_t nSymbolRate;
        int32_t nPgId;
        int32_t nVideoPid;
        int32_t nAudioPid;
        int32_t nPcrPid;
        int32_t nPmtPid;
        uint32_t nSatName;       // into m_names
        uint32_t nProviderName;  // into m_names
        char name[kNameLen];
        uint8_t nFlags;
    };
    struct SatelliteCells {
        int32_t nSeq;
        int32_t nPosition;
        char name[kNameLen];
    };
    struct TpCells {
        int32_t nFrequency;  // shown: kHz / 1000
        int32_t nSymbolRate;
        int32_t nPol;
        int32_t nFec;
    };
    // Texts set one by one, taking precedence over what the row's record
    // gives; a plain row has nothing else.
    struct TextCell {
        int nCol;
        QString strText;
    };
    struct Row {
        int nData = 0;
        std::variant<std::monostate, ChannelCells, SatelliteCells, TpCells> cells;
        std::unique_ptr<std::vector<TextCell>> pTexts;
    };
    struct Column {
        QString strTitle;
        Qt::Alignment cellAlign;
        Qt::Alignment headerAlign;
        QPixmap sortArrow;
    };

    static ChannelCells MakeChannelCells(const ChannelRecord& rec, const ChannelLookups& lookups);
    // The look-ups a channel row record carries, its names interned. The
    // caches (one per kind of name, by 16-bit id; null for none) spare a
    // fill of thousands of rows a hash of each name.
    struct NameCache {
        std::vector<int32_t> byId;  // id -> index into m_names, -1 when not yet seen
    };
    ChannelLookups LookupsOf(const ChannelRowRecord& row, NameCache* pSats, NameCache* pProviders);
    uint32_t CachedName(NameCache* pCache, int nId, const char* pszName, size_t nMaxLen);
    static const QString* FindText(const Row& row, int nCol);
    void MakePlain(Row& row) const;
    QString RecordText(const Row& row, int nCol) const;
    // A record cell that is a plain number: true and its value.
    static bool RecordNumber(const Row& row, int nCol, int* pValue);
    int StoredNumber(const Row& row, int nCol) const;
    // A record cell's Latin-1 bytes; false when the cell is not a record's.
    bool RecordLatin1(const Row& row, int nCol, std::string& out) const;
    bool Valid(int nRow, int nCol) const;
    Row& At(int nRow) { return m_rows[m_at[static_cast<size_t>(nRow)]]; }
    const Row& At(int nRow) const { return m_rows[m_at[static_cast<size_t>(nRow)]]; }
    // Drops the stored rows marked (by index into m_rows) and their positions.
    void RemoveStored(const std::vector<char>& removed);

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;          // in the order they came, not the order shown
    std::vector<uint32_t> m_at;       // position -> index into m_rows
    std::vector<QByteArray> m_names;  // satellite and provider names, each once
    QHash<QByteArray, uint32_t> m_nameIndex;
};
