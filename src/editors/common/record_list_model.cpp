/*
 * Holds the rows behind the record list as a Qt table model and makes each cell's text only when
 * it is asked for. A row stores either the packed values of a channel, satellite or transponder
 * record, or nothing, plus an optional list of text cells; a text cell overrides the record value
 * in its column. Storage order (m_rows) is kept apart from display order: m_at[position] gives the
 * storage index of the row shown at that position, so a reorder permutes only m_at, and a removal
 * closes up storage and renumbers m_at. Satellite and provider names of channels are interned once
 * in a shared byte pool (m_names), and Clear empties it. Sort keys (numbers and Latin-1 bytes) are
 * read from the stored values where a column has them, and from the shown text otherwise.
 */
#include "editors/common/record_list_model.h"

#include "editors/common/decimal_text.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/names_codec.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Bits of ChannelCells::nFlags.
constexpr uint8_t kLocked = 0x01;
constexpr uint8_t kScrambled = 0x02;
constexpr uint8_t kHidden = 0x04;
constexpr uint8_t kRadio = 0x08;
constexpr uint8_t kHorizontal = 0x10;

// Length of a fixed name field up to its first zero byte; a field filled to nMax without a zero
// counts as nMax bytes.
size_t NameLength(const char* pszName, size_t nMax)
{
    return strnlen(pszName, nMax);
}

// A stored name as text, in the character set of names.
QString NameText(const char* pszName, size_t nMax)
{
    return framework::NamesCodec::DecodeField(pszName, nMax);
}

// Appends the decimal digits of nValue; 16 bytes hold any 32-bit int, e.g. -2147483648 takes 11
// characters.
void AppendNumber(std::string& out, int nValue)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, nValue);
    out.append(buf, result.ptr);
}

}  // namespace

CRecordListModel::CRecordListModel(QObject* pParent) : QAbstractTableModel(pParent) {}

CRecordListModel::~CRecordListModel() = default;

// ---------------------------------------------------------------- columns

int CRecordListModel::InsertColumn(int nCol, const QString& strTitle, Qt::Alignment align)
{
    // nCol is clamped to 0..count, so -5 inserts first and 99 appends. Every row with record
    // values is first turned into plain text for the columns it has now, because RecordText ties
    // each value to a fixed column number and would otherwise show it one column off after the
    // shift.
    const int nCount = static_cast<int>(m_columns.size());
    nCol = std::clamp(nCol, 0, nCount);
    // Cells right of the new column move one to the right; rows made from
    // records keep their texts as they were for the old columns.
    for (Row& row : m_rows) {
        MakePlain(row);
        if (row.pTexts) {
            for (TextCell& cell : *row.pTexts) {
                if (cell.nCol >= nCol)
                    ++cell.nCol;
            }
        }
    }
    beginInsertColumns(QModelIndex(), nCol, nCol);
    // The cell and header alignments both start as align; SetHeaderAlignment later changes only
    // the header's.
    m_columns.insert(m_columns.begin() + nCol, Column{strTitle, align, align, QPixmap()});
    endInsertColumns();
    return nCol;
}

void CRecordListModel::SetHeaderAlignment(int nCol, Qt::Alignment align)
{
    if (nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return;
    m_columns[static_cast<size_t>(nCol)].headerAlign = align;
    emit headerDataChanged(Qt::Horizontal, nCol, nCol);
}

void CRecordListModel::SetSortArrow(int nCol, const QPixmap& arrow)
{
    if (nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return;
    m_columns[static_cast<size_t>(nCol)].sortArrow = arrow;
    emit headerDataChanged(Qt::Horizontal, nCol, nCol);
}

// ------------------------------------------------------------------- rows

bool CRecordListModel::Valid(int nRow, int nCol) const
{
    // Bounds check against the row and column counts; position and storage index share the same
    // range, since m_rows and m_at always have the same size.
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size()) && nCol >= 0 &&
           nCol < static_cast<int>(m_columns.size());
}

// Refused (-1) while there are no columns. A non-empty strText becomes the row's only text cell,
// in column 0; an empty one leaves the row with no cells, so every column shows empty.
int CRecordListModel::InsertRow(int nRow, const QString& strText)
{
    if (m_columns.empty())
        return -1;
    nRow = std::clamp(nRow, 0, static_cast<int>(m_rows.size()));
    Row row;
    if (!strText.isEmpty())
        row.pTexts = std::make_unique<std::vector<TextCell>>(1, TextCell{0, strText});
    beginInsertRows(QModelIndex(), nRow, nRow);
    // The new row goes to the end of storage and only its position is inserted: with three rows,
    // InsertRow(1) stores the row at index 3 and m_at becomes {a, 3, b, c}.
    m_at.insert(m_at.begin() + nRow, static_cast<uint32_t>(m_rows.size()));
    m_rows.push_back(std::move(row));
    endInsertRows();
    return nRow;
}

bool CRecordListModel::RemoveRow(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return false;
    beginRemoveRows(QModelIndex(), nRow, nRow);
    // One row: no marks to allocate, the positions after it shift by one.
    const uint32_t nStored = m_at[static_cast<size_t>(nRow)];
    m_at.erase(m_at.begin() + nRow);
    m_rows.erase(m_rows.begin() + nStored);
    for (uint32_t& nAt : m_at) {
        if (nAt > nStored)
            --nAt;
    }
    endRemoveRows();
    return true;
}

void CRecordListModel::RemoveRows(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    // Marks are by storage index, since m_rows is compacted in storage order; each entry of rows
    // must be a valid position.
    std::vector<char> removed(m_rows.size());
    for (const int nRow : rows)
        removed[m_at[static_cast<size_t>(nRow)]] = 1;
    // A run is taken from the first and last entries, which reads rows as ascending and without
    // duplicates: {4, 5, 6} gives 6 - 4 + 1 = 3, equal to the count, so a single remove notice
    // covers it. {2, 7} does not, and the views are reset instead.
    if (rows.size() == 1 || rows.back() - rows.front() + 1 == static_cast<int>(rows.size())) {
        // One run: the views keep everything else as it was.
        beginRemoveRows(QModelIndex(), rows.front(), rows.back());
        RemoveStored(removed);
        endRemoveRows();
        return;
    }
    // Scattered rows go in one pass over the list rather than one move of
    // the rest per row.
    beginResetModel();
    RemoveStored(removed);
    endResetModel();
}

void CRecordListModel::RemoveStored(const std::vector<char>& removed)
{
    // The kept rows close up in storage, in one pass; the positions follow.
    std::vector<uint32_t> newIndex(m_rows.size());
    uint32_t nKept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (removed[i])
            continue;
        if (nKept != i)
            m_rows[nKept] = std::move(m_rows[i]);
        // newIndex maps each kept old storage index to its new one: with marks {0, 1, 0, 0}, old
        // indexes 0, 2 and 3 become 0, 1 and 2.
        newIndex[i] = nKept++;
    }
    m_rows.erase(m_rows.begin() + nKept, m_rows.end());
    size_t nAt = 0;
    // Positions keep their order, lose the removed rows and take the new storage indexes, so
    // selection order and display order survive the compaction.
    for (const uint32_t nStored : m_at) {
        if (!removed[nStored])
            m_at[nAt++] = newIndex[nStored];
    }
    m_at.resize(nAt);
}

// The name pool is emptied too; that is sound only because no row remains to refer to a pool
// index.
void CRecordListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // shrink_to_fit returns the memory of a large list instead of keeping its capacity for the
    // next load.
    m_rows.shrink_to_fit();
    m_at.clear();
    m_at.shrink_to_fit();
    m_names.clear();
    m_nameIndex.clear();
    endResetModel();
}

// Writes nFirst + position into column nCol of every row in display order: with nFirst 1, the row
// shown first gets 1 whatever its storage index. Does nothing on an empty list or a column out of
// range.
void CRecordListModel::SetNumbers(int nCol, int nFirst)
{
    if (m_rows.empty() || nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return;
    for (size_t r = 0; r < m_at.size(); ++r) {
        Row& row = m_rows[m_at[r]];
        const int nValue = nFirst + static_cast<int>(r);
        // A channel's number stays a number; any other cell takes the text.
        if (auto* pChannel = std::get_if<ChannelCells>(&row.cells);
            pChannel && nCol == 0 && !FindText(row, 0)) {
            pChannel->nOrder = nValue;
            continue;
        }
        if (!row.pTexts)
            row.pTexts = std::make_unique<std::vector<TextCell>>();
        auto it = std::find_if(row.pTexts->begin(), row.pTexts->end(),
                               [nCol](const TextCell& cell) { return cell.nCol == nCol; });
        if (it != row.pTexts->end())
            it->strText = QString::number(nValue);
        else
            row.pTexts->push_back(TextCell{nCol, QString::number(nValue)});
    }
    // One notice spans the whole column rather than one per row.
    emit dataChanged(index(0, nCol), index(static_cast<int>(m_rows.size()) - 1, nCol),
                     {Qt::DisplayRole});
}

// Linear search of the row's text cells; a row rarely has more than a few, and a row without texts
// answers at once.
const QString* CRecordListModel::FindText(const Row& row, int nCol)
{
    if (!row.pTexts)
        return nullptr;
    for (const TextCell& cell : *row.pTexts) {
        if (cell.nCol == nCol)
            return &cell.strText;
    }
    return nullptr;
}

// Materialises RecordText for every current column that has no text yet, then drops the record
// values, leaving a row made only of text cells. Columns added later start empty.
void CRecordListModel::MakePlain(Row& row) const
{
    if (std::holds_alternative<std::monostate>(row.cells))
        return;
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        if (FindText(row, c))
            continue;
        if (!row.pTexts)
            row.pTexts = std::make_unique<std::vector<TextCell>>();
        row.pTexts->push_back(TextCell{c, RecordText(row, c)});
    }
    row.cells = std::monostate();
}

// A text cell wins over the record value of the same column; out-of-range cells give an empty
// string.
QString CRecordListModel::Text(int nRow, int nCol) const
{
    if (!Valid(nRow, nCol))
        return QString();
    const Row& row = At(nRow);
    if (const QString* pText = FindText(row, nCol))
        return *pText;
    return RecordText(row, nCol);
}

bool CRecordListModel::SetText(int nRow, int nCol, const QString& strText)
{
    if (!Valid(nRow, nCol))
        return false;
    Row& row = At(nRow);
    // A channel's number written back as it shows (Renumber) stays a number.
    if (auto* pChannel = std::get_if<ChannelCells>(&row.cells);
        pChannel && nCol == 0 && !FindText(row, 0)) {
        // Stored as a number only when the text round-trips exactly: "12" parses to 12 and prints
        // back as "12", so nOrder becomes 12; "12a" also parses to 12 but "12" differs from "12a",
        // so it is kept as text.
        const int nValue = editors::ParseDecimal(strText);
        if (QString::number(nValue) == strText) {
            pChannel->nOrder = nValue;
            emit dataChanged(index(nRow, nCol), index(nRow, nCol), {Qt::DisplayRole});
            return true;
        }
    }
    // Any other cell, or a channel number that does not round-trip, becomes or replaces a text
    // cell for that column.
    if (!row.pTexts)
        row.pTexts = std::make_unique<std::vector<TextCell>>();
    auto it = std::find_if(row.pTexts->begin(), row.pTexts->end(),
                           [nCol](const TextCell& cell) { return cell.nCol == nCol; });
    if (it != row.pTexts->end())
        it->strText = strText;
    else
        row.pTexts->push_back(TextCell{nCol, strText});
    emit dataChanged(index(nRow, nCol), index(nRow, nCol), {Qt::DisplayRole});
    return true;
}

// Item data is 0 when never set and for rows out of range; record rows carry their record's id
// here.
int CRecordListModel::Data(int nRow) const
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return 0;
    return At(nRow).nData;
}

bool CRecordListModel::SetData(int nRow, int nData)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return false;
    At(nRow).nData = nData;
    return true;
}

// ---------------------------------------------------------- record rows

uint32_t CRecordListModel::InternName(const char* pszName, size_t nMaxLen)
{
    // Dedups by the name's bytes, not its decoded text, so names equal in bytes share one pool
    // entry; the index stays valid until Clear.
    const QByteArray name(pszName, static_cast<qsizetype>(NameLength(pszName, nMaxLen)));
    const auto it = m_nameIndex.constFind(name);
    if (it != m_nameIndex.constEnd())
        return it.value();
    const auto nIndex = static_cast<uint32_t>(m_names.size());
    m_names.push_back(name);
    m_nameIndex.insert(name, nIndex);
    return nIndex;
}

CRecordListModel::ChannelCells CRecordListModel::MakeChannelCells(const ChannelRecord& rec,
                                                                  const ChannelLookups& lookups)
{
    ChannelCells cells{};
    cells.nOrder = rec.ch_order;
    // Integer division drops the last three digits: a frequency of 11778000 is kept as 11778.
    cells.nFrequency = lookups.nFrequency / 1000;
    cells.nSymbolRate = lookups.nSymbolRate;
    cells.nPgId = rec.pg_id;
    cells.nVideoPid = rec.video_pid;
    cells.nAudioPid = rec.audio_pid;
    cells.nPcrPid = rec.pcr_pid;
    cells.nPmtPid = rec.pmt_pid;
    cells.nSatName = lookups.nSatName;
    cells.nProviderName = lookups.nProviderName;
    std::memcpy(cells.name, rec.name, sizeof cells.name);
    // Five yes/no fields are packed into one byte of bits; any non-zero source value sets its bit.
    cells.nFlags = static_cast<uint8_t>(
            (rec.lock != 0 ? kLocked : 0) | (rec.cas_type != 0 ? kScrambled : 0) |
            (rec.hide != 0 ? kHidden : 0) | (rec.media_mode != 0 ? kRadio : 0) |
            (lookups.nPol != 0 ? kHorizontal : 0));
    return cells;
}

int CRecordListModel::AppendChannel(const ChannelRecord& rec, const ChannelLookups& lookups)
{
    // A single record goes through the batch path with a look-up that always returns the given
    // lookups.
    return AppendChannels(&rec, 1, [&lookups](const ChannelRecord&) { return lookups; });
}

int CRecordListModel::AppendChannels(
        const ChannelRecord* pRecs, int nCount,
        const std::function<ChannelLookups(const ChannelRecord&)>& lookUp)
{
    // Refused (-1) with no columns or no records; otherwise the first new row index is returned
    // and the rows take the consecutive positions after it.
    if (m_columns.empty() || nCount <= 0)
        return -1;
    const int nFirst = static_cast<int>(m_rows.size());
    // The look-ups may intern names, so they run before the rows go in.
    std::vector<ChannelCells> cells;
    cells.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        cells.push_back(MakeChannelCells(pRecs[i], lookUp(pRecs[i])));
    beginInsertRows(QModelIndex(), nFirst, nFirst + nCount - 1);
    m_rows.reserve(m_rows.size() + static_cast<size_t>(nCount));
    m_at.reserve(m_at.size() + static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        Row row;
        // The channel id becomes the item data, which is what views use to find the record again.
        row.nData = pRecs[i].ch_id;
        row.cells = cells[static_cast<size_t>(i)];
        m_at.push_back(static_cast<uint32_t>(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
    return nFirst;
}

bool CRecordListModel::SetChannel(int nRow, const ChannelRecord& rec, const ChannelLookups& lookups)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return false;
    Row& row = At(nRow);
    // New record values replace the old; text cells in the channel's fourteen columns are erased
    // so the new values show there instead of stale overrides.
    row.cells = MakeChannelCells(rec, lookups);
    // Columns past the channel's fourteen keep what was set there.
    if (row.pTexts) {
        std::erase_if(*row.pTexts, [](const TextCell& cell) {
            return cell.nCol < CRecordListCtrl::kChannelColumns;
        });
        if (row.pTexts->empty())
            row.pTexts.reset();
    }
    // The whole row is announced, since any of its columns may have changed.
    emit dataChanged(index(nRow, 0), index(nRow, columnCount() - 1), {Qt::DisplayRole});
    return true;
}

uint32_t CRecordListModel::CachedName(NameCache* pCache, int nId, const char* pszName,
                                      size_t nMaxLen)
{
    if (!pCache)
        return InternName(pszName, nMaxLen);
    // The table is allocated on first use: 65536 slots, one per 16-bit id, -1 meaning no name
    // cached yet.
    if (pCache->byId.empty())
        pCache->byId.assign(0x10000, -1);
    // The id is cut to 16 bits, so ids 5 and 0x10005 share a slot; the byte comparison below keeps
    // them apart when their names differ.
    int32_t& nIndex = pCache->byId[static_cast<uint16_t>(nId)];
    if (nIndex >= 0) {
        // The same id names the same row within one read; a caller's rows
        // that disagree still get their own names.
        const QByteArray& name = m_names[static_cast<size_t>(nIndex)];
        const size_t nLength = NameLength(pszName, nMaxLen);
        if (static_cast<size_t>(name.size()) == nLength &&
            std::memcmp(name.constData(), pszName, nLength) == 0)
            return static_cast<uint32_t>(nIndex);
    }
    const uint32_t nName = InternName(pszName, nMaxLen);
    // On a miss or a mismatch, the slot now holds the latest name for that id, and InternName
    // still dedups by bytes.
    nIndex = static_cast<int32_t>(nName);
    return nName;
}

CRecordListModel::ChannelLookups
CRecordListModel::LookupsOf(const ChannelRowRecord& row, NameCache* pSats, NameCache* pProviders)
{
    // Satellite names are cached by the channel's sat_id, providers by its SDT_ID; null caches
    // skip the table and intern each name directly.
    ChannelLookups lookups;
    lookups.nSatName = CachedName(pSats, row.channel.sat_id, row.sat_name, kNameLen);
    lookups.nFrequency = row.frequency;
    lookups.nSymbolRate = row.symbol_rate;
    lookups.nPol = row.pol;
    lookups.nProviderName =
            CachedName(pProviders, row.channel.SDT_ID, row.provider_name, kProviderNameLen);
    return lookups;
}

int CRecordListModel::AppendChannelRows(const ChannelRowRecord* pRows, int nCount)
{
    if (m_columns.empty() || nCount <= 0)
        return -1;
    const int nFirst = static_cast<int>(m_rows.size());
    // Caches that live for this call only, so a slot's index is never reused across loads or after
    // a Clear.
    NameCache sats;
    NameCache providers;
    m_rows.reserve(m_rows.size() + static_cast<size_t>(nCount));
    m_at.reserve(m_at.size() + static_cast<size_t>(nCount));
    // Unlike AppendChannels, names are interned inside the insert notice; the look-ups touch only
    // the name pool, not rows or positions.
    beginInsertRows(QModelIndex(), nFirst, nFirst + nCount - 1);
    for (int i = 0; i < nCount; ++i) {
        Row row;
        row.nData = pRows[i].channel.ch_id;
        row.cells = MakeChannelCells(pRows[i].channel, LookupsOf(pRows[i], &sats, &providers));
        m_at.push_back(static_cast<uint32_t>(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
    return nFirst;
}

bool CRecordListModel::SetChannelRow(int nRow, const ChannelRowRecord& row)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return false;
    return SetChannel(nRow, row.channel, LookupsOf(row, nullptr, nullptr));
}

int CRecordListModel::AppendSatellite(const SatRecord& rec)
{
    if (m_columns.empty())
        return -1;
    Row row;
    row.nData = rec.SAT_ID;
    SatelliteCells cells{};
    cells.nSeq = rec.SAT_seq;
    cells.nPosition = rec.position;
    std::memcpy(cells.name, rec.Name, sizeof cells.name);
    row.cells = cells;
    const int nRow = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_at.push_back(static_cast<uint32_t>(m_rows.size()));
    m_rows.push_back(std::move(row));
    endInsertRows();
    return nRow;
}

int CRecordListModel::AppendTp(const TpRecord& rec)
{
    if (m_columns.empty())
        return -1;
    Row row;
    row.nData = rec.NIT_ID;
    // The transponder's frequency is divided by 1000 like a channel's, and its NIT_ID becomes the
    // item data.
    row.cells = TpCells{rec.frequency / 1000, rec.symbol_rate, rec.pol, rec.fec};
    const int nRow = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_at.push_back(static_cast<uint32_t>(m_rows.size()));
    m_rows.push_back(std::move(row));
    endInsertRows();
    return nRow;
}

QString CRecordListModel::RecordText(const Row& row, int nCol) const
{
    if (const auto* pChannel = std::get_if<ChannelCells>(&row.cells)) {
        const ChannelCells& ch = *pChannel;
        // Channel columns 0 to 13 follow the fourteen channel columns; a column number past them,
        // or past the three of a satellite or four of a transponder, shows empty, as does a row
        // without record values.
        switch (nCol) {
        case 0:
            return QString::number(ch.nOrder);
        case 1:
            return NameText(ch.name, sizeof ch.name);
        case 2:
            return (ch.nFlags & kRadio) ? QStringLiteral("Radio") : QStringLiteral("TV");
        case 3:
            return framework::NamesCodec::Decode(m_names[ch.nSatName]);
        case 4:
            return QString::number(ch.nFrequency);
        case 5:
            return QString::number(ch.nSymbolRate);
        case 6:
            return (ch.nFlags & kHorizontal) ? QStringLiteral("H") : QStringLiteral("V");
        case 7:
            return QString::number(ch.nPgId);
        case 8:
            return QString::number(ch.nVideoPid);
        case 9:
            return QString::number(ch.nAudioPid);
        case 10:
            return QString::number(ch.nPcrPid);
        case 11:
            return QString::number(ch.nPmtPid);
        case 12: {
            // Flag letters are added in the fixed order L, S, H: a locked and hidden channel shows
            // "LH", and one with no flags shows an empty string.
            QString strFlag;
            if (ch.nFlags & kLocked)
                strFlag += QLatin1Char('L');
            if (ch.nFlags & kScrambled)
                strFlag += QLatin1Char('S');
            if (ch.nFlags & kHidden)
                strFlag += QLatin1Char('H');
            return strFlag;
        }
        case 13:
            return framework::NamesCodec::Decode(m_names[ch.nProviderName]);
        default:
            return QString();
        }
    }
    if (const auto* pSat = std::get_if<SatelliteCells>(&row.cells)) {
        switch (nCol) {
        case 0:
            return QString::number(pSat->nSeq);
        case 1:
            return NameText(pSat->name, sizeof pSat->name);
        case 2:
            return CRecordListCtrl::PositionText(pSat->nPosition);
        default:
            return QString();
        }
    }
    if (const auto* pTp = std::get_if<TpCells>(&row.cells)) {
        switch (nCol) {
        case 0:
            return QString::number(pTp->nFrequency);
        case 1:
            return QString::number(pTp->nSymbolRate);
        case 2:
            return pTp->nPol != 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical");
        case 3:
            return CRecordListCtrl::FecText(pTp->nFec);
        default:
            return QString();
        }
    }
    return QString();
}

// ------------------------------------------------------------- sort keys

bool CRecordListModel::RecordNumber(const Row& row, int nCol, int* pValue)
{
    if (const auto* pChannel = std::get_if<ChannelCells>(&row.cells)) {
        // Indexed by column; the zeros fill the text columns 1 to 3 and 6 and are never returned,
        // because the test below accepts only 0, 4, 5 and 7 to 11, all inside the array's twelve
        // entries.
        const int32_t values[] = {pChannel->nOrder,
                                  0,
                                  0,
                                  0,
                                  pChannel->nFrequency,
                                  pChannel->nSymbolRate,
                                  0,
                                  pChannel->nPgId,
                                  pChannel->nVideoPid,
                                  pChannel->nAudioPid,
                                  pChannel->nPcrPid,
                                  pChannel->nPmtPid};
        if (nCol == 0 || nCol == 4 || nCol == 5 || (nCol >= 7 && nCol <= 11)) {
            *pValue = values[nCol];
            return true;
        }
        return false;
    }
    if (const auto* pSat = std::get_if<SatelliteCells>(&row.cells)) {
        if (nCol == 0) {
            *pValue = pSat->nSeq;
            return true;
        }
        return false;
    }
    if (const auto* pTp = std::get_if<TpCells>(&row.cells)) {
        if (nCol == 0 || nCol == 1) {
            *pValue = nCol == 0 ? pTp->nFrequency : pTp->nSymbolRate;
            return true;
        }
    }
    return false;
}

int CRecordListModel::CellNumber(int nRow, int nCol) const
{
    if (!Valid(nRow, nCol))
        return 0;
    return StoredNumber(At(nRow), nCol);
}

int CRecordListModel::StoredNumber(const Row& row, int nCol) const
{
    // An overriding text is parsed; a column backed by a stored number returns that number with no
    // text made; any other column parses its shown text, e.g. a satellite's position column.
    if (const QString* pText = FindText(row, nCol))
        return editors::ParseDecimal(*pText);
    int nValue = 0;
    if (RecordNumber(row, nCol, &nValue))
        return nValue;
    return editors::ParseDecimal(RecordText(row, nCol));
}

bool CRecordListModel::RecordLatin1(const Row& row, int nCol, std::string& out) const
{
    int nValue = 0;
    // Numeric columns append their digits, so a channel number sorts by the same bytes it shows
    // as.
    if (RecordNumber(row, nCol, &nValue)) {
        AppendNumber(out, nValue);
        return true;
    }
    if (const auto* pChannel = std::get_if<ChannelCells>(&row.cells)) {
        switch (nCol) {
        case 1:
            // The raw stored bytes of the name are appended, without decoding, up to its first
            // zero.
            out.append(pChannel->name, NameLength(pChannel->name, sizeof pChannel->name));
            return true;
        case 2:
            out.append((pChannel->nFlags & kRadio) ? "Radio" : "TV");
            return true;
        case 3:
        case 13: {
            // Satellite and provider names are appended as pooled bytes, the same bytes the column
            // decodes for display.
            const QByteArray& name =
                    m_names[nCol == 3 ? pChannel->nSatName : pChannel->nProviderName];
            out.append(name.constData(), static_cast<size_t>(name.size()));
            return true;
        }
        case 6:
            out.append((pChannel->nFlags & kHorizontal) ? "H" : "V");
            return true;
        case 12:
            if (pChannel->nFlags & kLocked)
                out.push_back('L');
            if (pChannel->nFlags & kScrambled)
                out.push_back('S');
            if (pChannel->nFlags & kHidden)
                out.push_back('H');
            return true;
        default:
            return false;
        }
    }
    if (const auto* pSat = std::get_if<SatelliteCells>(&row.cells)) {
        if (nCol == 1) {
            out.append(pSat->name, NameLength(pSat->name, sizeof pSat->name));
            return true;
        }
    }
    return false;
}

void CRecordListModel::AppendCellLatin1(int nRow, int nCol, std::string& out) const
{
    if (!Valid(nRow, nCol))
        return;
    const Row& row = At(nRow);
    const QString* pText = FindText(row, nCol);
    // Record bytes are used only where no text overrides the cell and the column has a direct
    // form; otherwise the shown text is encoded.
    if (!pText && RecordLatin1(row, nCol, out))
        return;
    // The bytes the text would be stored as; a text beyond the set sorts by
    // its UTF-8 bytes.
    const QString text = pText ? *pText : RecordText(row, nCol);
    QByteArray bytes;
    // Encode fails for a text it cannot hold, and then UTF-8 bytes are appended instead.
    if (!framework::NamesCodec::Encode(text, &bytes))
        bytes = text.toUtf8();
    out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void CRecordListModel::CellNumbers(int nCol, std::vector<int>& out) const
{
    out.clear();
    if (nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return;
    out.resize(m_rows.size());
    // The channel field a column shows as a plain number, chosen once.
    int32_t ChannelCells::*pField = nullptr;
    // The column numbers of ChannelCells fields match RecordNumber's table; other columns leave
    // pField null and take the general path.
    switch (nCol) {
    case 0:
        pField = &ChannelCells::nOrder;
        break;
    case 4:
        pField = &ChannelCells::nFrequency;
        break;
    case 5:
        pField = &ChannelCells::nSymbolRate;
        break;
    case 7:
        pField = &ChannelCells::nPgId;
        break;
    case 8:
        pField = &ChannelCells::nVideoPid;
        break;
    case 9:
        pField = &ChannelCells::nAudioPid;
        break;
    case 10:
        pField = &ChannelCells::nPcrPid;
        break;
    case 11:
        pField = &ChannelCells::nPmtPid;
        break;
    default:
        break;
    }
    // Read in storage order, which is the order in memory, then put in
    // row order.
    std::vector<int> stored(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const auto* pChannel = std::get_if<ChannelCells>(&row.cells);
        // Direct reads need a channel row with no text cells at all: any text, even in another
        // column, takes StoredNumber, which checks for an override first.
        if (pChannel && pField && !row.pTexts)
            stored[i] = pChannel->*pField;
        else
            stored[i] = StoredNumber(row, nCol);
    }
    // Storage values are placed by display position: with m_at {2, 0, 1}, out[0] is the value of
    // stored row 2.
    for (size_t r = 0; r < m_at.size(); ++r)
        out[r] = stored[m_at[r]];
}

void CRecordListModel::Reorder(const std::vector<int>& order)
{
    // An order of the wrong size is ignored; order must be a permutation of 0..count-1, each entry
    // a current position.
    if (order.size() != m_rows.size())
        return;
    // No persistent index is handed to the views: the few there are (the
    // current row, a selection) are moved below, and the views keep their
    // own row layout, which a reorder of a flat list leaves as it was.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the positions move: the rows stay where they are in memory.
    std::vector<uint32_t> at(order.size());
    // Row i takes the storage index that was at position order[i]: m_at {a, b, c} with order {2,
    // 0, 1} becomes {c, a, b}.
    for (size_t i = 0; i < order.size(); ++i)
        at[i] = m_at[static_cast<size_t>(order[i])];
    m_at.swap(at);
    const QModelIndexList from = persistentIndexList();
    if (!from.isEmpty()) {
        // The inverse permutation: with order {2, 0, 1}, old position 2 moves to 0, so newRowOf[2]
        // = 0; persistent indexes follow their rows through it.
        std::vector<int> newRowOf(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& idx : from)
            to.append(index(newRowOf[static_cast<size_t>(idx.row())], idx.column()));
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ----------------------------------------------------- QAbstractTableModel

int CRecordListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows and columns, and no row has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CRecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CRecordListModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid())
        return QVariant();
    switch (nRole) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() < static_cast<int>(m_columns.size()))
            return static_cast<int>(m_columns[static_cast<size_t>(index.column())].cellAlign);
        return QVariant();
    // Qt::UserRole gives the item data, the record key that views match against.
    case Qt::UserRole:
        return Data(index.row());
    default:
        return QVariant();
    }
}

QVariant CRecordListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 ||
        nSection >= static_cast<int>(m_columns.size()))
        return QVariant();
    const Column& column = m_columns[static_cast<size_t>(nSection)];
    switch (nRole) {
    case Qt::DisplayRole:
        return column.strTitle;
    case Qt::TextAlignmentRole:
        return static_cast<int>(column.headerAlign);
    case kSortArrowRole:
        // A null variant when no arrow is set, so the header draws none.
        return column.sortArrow.isNull() ? QVariant() : QVariant(column.sortArrow);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CRecordListModel::flags(const QModelIndex& index) const
{
    // No edit flag: cells change only through SetText and the record setters.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A flat list: saying so spares the view a look for children per row.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}
