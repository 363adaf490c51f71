// The record list control: column sets, the row texts of every record kind
// against the database file, the loaders, shading and grid, and the drag
// image.
#include "channels_fixture.h"
#include "editors/common/record_list_ctrl.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

QString Cut(const std::string& strName, size_t nMax)
{
    // The list shows at most nMax bytes of a stored name, so expected texts are cut the same way
    // before decoding. The tests cut at 15 for names and 31 for provider names.
    return Latin1(strName.substr(0, std::min(strName.size(), nMax)));
}

int Int(const std::string& str)
{
    // std::stoi throws on an empty string, so an empty text is read as 0.
    return std::stoi(str.empty() ? "0" : str);
}

// RowTexts collects one text per column, in column order, for comparing a whole row at once.
std::vector<QString> RowTexts(const CRecordListCtrl& list, int nRow)
{
    std::vector<QString> texts;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        texts.push_back(list.GetItemText(nRow, c));
    return texts;
}

class RecordListTest : public ChannelsTest {
protected:
    // A shown list of channel columns, at a fixed size.
    void ShowList(CRecordListCtrl& list, int nWidth = 700, int nHeight = 300)
    {
        list.resize(nWidth, nHeight);
        list.show();
        // Events are processed so the view has laid out its rows before any geometry is read or
        // any image is grabbed.
        QCoreApplication::processEvents();
    }
};

class ChannelListAgainstFile : public RecordListTest,
                               public ::testing::WithParamInterface<SampleTarget> {};

TEST_P(ChannelListAgainstFile, EveryRowShowsItsChannelAndCarriesItsId)
{
    SampleDbOptions options;
    // Sixty channels give the list enough rows to check every column against the file.
    options.channels = 60;
    OpenSample(GetParam(), options);
    // A channel whose transponder is gone, and one whose provider is gone.
    Sql("UPDATE ChannelInfo SET nit_id = 30000 WHERE ch_id = 11");
    if (g_bChannelSdt)
        Sql("UPDATE ChannelInfo SET SDT_ID = 999 WHERE ch_id = 12");

    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    // LoadRecords reports 1 when it succeeds with channels loaded; the empty and failing cases
    // further down report 0.
    ASSERT_EQ(list.LoadRecords(CRecordListCtrl::kLoadChannels), 1);

    // Without the provider link, the expected provider column is always empty.
    const std::string strProvider = g_bChannelSdt ? "coalesce(p.provider_name, '')" : "''";
    const std::string strJoin = g_bChannelSdt ? " LEFT JOIN SDTInfo p ON p.SDT_ID = c.SDT_ID" : "";
    // The LEFT JOINs and coalesce keep channels whose satellite, transponder or provider is
    // missing, giving '' or 0 in place of the name or value. The query orders by ch_order to match
    // the list's order, and the selected fields fill f[0] to f[16] in that order.
    const auto rows = Rows("SELECT c.ch_id, c.ch_order, c.name, c.media_mode, coalesce(s.Name, "
                           "''), coalesce(n.frequency, 0), "
                           "coalesce(n.symbol_rate, 0), coalesce(n.pol, 0), c.pg_id, c.video_pid, "
                           "c.audio_pid, c.pcr_pid, "
                           "c.pmt_pid, c.lock, c.cas_type, c.hide, " +
                           strProvider +
                           " FROM ChannelInfo c LEFT JOIN SATInfo s ON s.SAT_ID = c.sat_id"
                           " LEFT JOIN NITInfo n ON n.NIT_ID = c.nit_id" +
                           strJoin + " WHERE c.ch_id < 20000 ORDER BY c.ch_order");
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(rows.size()));
    ASSERT_EQ(rows.size(), 60u);

    for (int r = 0; r < list.GetItemCount(); ++r) {
        const auto& f = rows[static_cast<size_t>(r)];
        // The flag text adds L, S and H for lock, cas_type and hide in that order, and any
        // non-zero value sets the letter.
        QString strFlag;
        if (Int(f[13]) != 0)
            strFlag += 'L';
        if (Int(f[14]) != 0)
            strFlag += 'S';
        if (Int(f[15]) != 0)
            strFlag += 'H';
        // Frequency is shown as the stored value divided by 1000. A non-zero polarity reads "H",
        // and zero reads "V".
        const std::vector<QString> expected = {
                Latin1(f[1]),
                Cut(f[2], 15),
                Int(f[3]) != 0 ? "Radio" : "TV",
                Cut(f[4], 15),
                QString::number(Int(f[5]) / 1000),
                Latin1(f[6]),
                Int(f[7]) != 0 ? "H" : "V",
                Latin1(f[8]),
                Latin1(f[9]),
                Latin1(f[10]),
                Latin1(f[11]),
                Latin1(f[12]),
                strFlag,
                Cut(f[16], 31),
        };
        EXPECT_EQ(RowTexts(list, r), expected) << "row " << r;
        // The item data of each row is the channel's ch_id, not its ch_order.
        EXPECT_EQ(list.GetItemData(r), Int(f[0])) << "row " << r;
    }
    // The sample's fixed rows: the Latin-1 name decodes byte for byte, the
    // missing transponder reads as zeros.
    const auto rowOf = [&](int nChId) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemData(r) == nChId)
                return r;
        return -1;
    };
    EXPECT_EQ(list.GetItemText(rowOf(kSampleLatin1ChannelId), 1),
              QString::fromLatin1(kSampleLatin1Name));
    // Columns 4, 5 and 6 are frequency, symbol rate and polarity. Channel 11 has no transponder,
    // so these read "0", "0" and "V".
    EXPECT_EQ(list.GetItemText(rowOf(11), 4), "0");
    EXPECT_EQ(list.GetItemText(rowOf(11), 5), "0");
    EXPECT_EQ(list.GetItemText(rowOf(11), 6), "V");
    if (g_bChannelSdt) {
        // Column 13 is the provider, empty for the channel whose provider row is gone.
        EXPECT_EQ(list.GetItemText(rowOf(12), 13), "");
    }
}

// The same check runs against each of the three sample targets, and each instance is named after
// its target.
INSTANTIATE_TEST_SUITE_P(Targets, ChannelListAgainstFile,
                         ::testing::Values(SampleTarget::Corvid200, SampleTarget::Veyra300,
                                           SampleTarget::Veyra400),
                         [](const auto& info) {
                             return std::string(SampleTargetName(info.param));
                         });

TEST_F(RecordListTest, ColumnSetsHaveTheirTitlesAlignmentsAndWidths)
{
    struct Column {
        const char* title;
        Qt::Alignment align;
        int width;
    };
    const Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;
    // The sets are listed in the order of the indexes that InsertColumnSet takes: channels,
    // satellites, transponders and LNBs.
    const std::vector<std::vector<Column>> sets = {
            {{"No", L, 45},
             {"Service", L, 150},
             {"Type", C, 54},
             {"Satellite", L, 80},
             {"Frequency", R, 73},
             {"Symbolrate", R, 80},
             {"Pol", C, 30},
             {"SID", R, 40},
             {"V-PID", R, 50},
             {"A-PID", R, 50},
             {"PCR", R, 50},
             {"PMT", R, 50},
             {"Flag", C, 45},
             {"Provider", L, 80}},
            {{"ID", L, 30}, {"Satellite", L, 110}, {"Position", L, 59}},
            {{"Frequency", R, 120}, {"Symbol Rate", R, 100}, {"Polarity", L, 90}, {"FEC", L, 50}},
            {{"No", C, 30},
             {"LNB Type", C, 120},
             {"Local Freq", R, 100},
             {"DiSEqC", C, 60},
             {"Satellite", L, 200},
             {"22 khz", C, 60}},
    };
    for (int nSet = 0; nSet < 4; ++nSet) {
        CRecordListCtrl list;
        list.InsertColumnSet(nSet);
        const auto& cols = sets[static_cast<size_t>(nSet)];
        ASSERT_EQ(list.GetColumnCount(), static_cast<int>(cols.size())) << "set " << nSet;
        // A row is inserted because the alignment is read from an item's text alignment, not from
        // the header.
        ASSERT_EQ(list.InsertItem(0, "x"), 0);
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            const Column& col = cols[static_cast<size_t>(c)];
            EXPECT_EQ(list.headerItem()->text(c), col.title) << "set " << nSet << " column " << c;
            EXPECT_EQ(list.columnWidth(c), col.width) << "set " << nSet << " column " << c;
            // Only the horizontal bits are compared, so any vertical alignment the item carries
            // does not matter.
            const auto align = Qt::Alignment(list.topLevelItem(0)->textAlignment(c)) &
                               Qt::AlignHorizontal_Mask;
            EXPECT_EQ(align, col.align) << "set " << nSet << " column " << c;
        }
    }
    CRecordListCtrl none;
    // Indexes outside 0 to 3 add no columns.
    none.InsertColumnSet(4);
    none.InsertColumnSet(-1);
    EXPECT_EQ(none.GetColumnCount(), 0);
    EXPECT_EQ(none.InsertItem(0, "x"), -1);  // no columns, no rows
}

TEST_F(RecordListTest, ChannelFlagsAndMissingTransponder)
{
    OpenSample(SampleTarget::Veyra400);
    // A real satellite, provider, SDT id and transponder id are taken from the file, so each
    // inserted row can resolve their names.
    const std::string strSat = Text("SELECT Name FROM SATInfo WHERE SAT_ID = 1");
    const std::string strProvider =
            Text("SELECT provider_name FROM SDTInfo ORDER BY SDT_ID LIMIT 1");
    const int nSdt = static_cast<int>(Scalar("SELECT SDT_ID FROM SDTInfo ORDER BY SDT_ID LIMIT 1"));
    const int nNit =
            static_cast<int>(Scalar("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = 1 LIMIT 1"));

    struct Case {
        int lock, cas, hide;
        const char* flag;
    };
    // Any non-zero value sets its letter. A lock of 7, cas 1 and hide 3 give "LSH", and cas 65535
    // counts as set too.
    const Case cases[] = {
            {1, 65535, 1, "LSH"}, {0, 0, 1, "H"}, {1, 0, 0, "L"},
            {0, 2, 0, "S"},       {0, 0, 0, ""},  {7, 1, 3, "LSH"},
    };
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    int nRow = 0;
    for (const Case& c : cases) {
        ChannelRecord rec{};
        rec.ch_id = 100 + nRow;
        rec.ch_order = 7 + nRow;
        std::strcpy(rec.name, "Flagged");
        rec.sat_id = 1;
        rec.nit_id = nNit;
        rec.lock = c.lock;
        rec.cas_type = c.cas;
        rec.hide = c.hide;
        rec.SDT_ID = nSdt;
        // media_mode alternates between 0 and 1, so the rows read TV and Radio by turns.
        rec.media_mode = nRow % 2;
        // InsertChannelRow appends the row and returns its index.
        ASSERT_EQ(list.InsertChannelRow(rec), nRow);
        EXPECT_EQ(list.GetItemText(nRow, 12), c.flag) << "row " << nRow;
        EXPECT_EQ(list.GetItemText(nRow, 2), nRow % 2 ? "Radio" : "TV");
        EXPECT_EQ(list.GetItemText(nRow, 3), Latin1(strSat));
        EXPECT_EQ(list.GetItemText(nRow, 13), Latin1(strProvider));
        EXPECT_EQ(list.GetItemData(nRow), rec.ch_id);
        ++nRow;
    }

    // Every id in the orphan points at no row in the file. The satellite and provider read empty,
    // the transponder values read 0 with "V", and ch_order and the name stay 0 and empty.
    ChannelRecord orphan{};
    orphan.ch_id = 300;
    orphan.nit_id = 32000;
    orphan.sat_id = 31000;
    orphan.SDT_ID = 31000;
    const int nOrphan = list.InsertChannelRow(orphan);
    EXPECT_EQ(RowTexts(list, nOrphan), (std::vector<QString>{"0", "", "TV", "", "0", "0", "V", "0",
                                                             "0", "0", "0", "0", "", ""}));
}

TEST_F(RecordListTest, SatelliteRowsShowSequenceAndPosition)
{
    OpenSample(SampleTarget::Veyra400);
    struct Case {
        int position;
        const char* text;
    };
    // position is in tenths of a degree, and its sign chooses W or E. The value is right-aligned
    // in five characters after the letter, so 192 gives "E  19.2" and -1 gives "W   0.1".
    const Case cases[] = {{0, "E   0.0"},   {-1800, "W 180.0"}, {1800, "E 180.0"},
                          {192, "E  19.2"}, {-300, "W  30.0"},  {-1, "W   0.1"}};
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetSatellites);
    int nRow = 0;
    for (const Case& c : cases) {
        SatRecord rec{};
        rec.SAT_ID = 40 + nRow;
        rec.SAT_seq = 3 + nRow;
        std::strcpy(rec.Name, "Sat");
        rec.position = c.position;
        ASSERT_EQ(list.InsertSatelliteRow(rec), nRow);
        EXPECT_EQ(RowTexts(list, nRow),
                  (std::vector<QString>{QString::number(3 + nRow), "Sat", c.text}));
        // Column 0 shows SAT_seq while the item data keeps SAT_ID.
        EXPECT_EQ(list.GetItemData(nRow), 40 + nRow);
        ++nRow;
    }

    // Loaded from the file: in SAT_seq order, the sequence shown, the id kept.
    CRecordListCtrl loaded;
    loaded.InsertColumnSet(CRecordListCtrl::kColumnSetSatellites);
    // Raising satellite 2's SAT_seq moves it in the order by sequence, so the check shows the
    // loader sorts by SAT_seq.
    Sql("UPDATE SATInfo SET SAT_seq = SAT_seq + 10 WHERE SAT_ID = 2");
    ASSERT_EQ(loaded.LoadRecords(CRecordListCtrl::kLoadSatellites), 1);
    const auto rows = Rows("SELECT SAT_ID, SAT_seq, Name FROM SATInfo ORDER BY SAT_seq");
    ASSERT_EQ(loaded.GetItemCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < loaded.GetItemCount(); ++r) {
        EXPECT_EQ(loaded.GetItemText(r, 0), Latin1(rows[static_cast<size_t>(r)][1]));
        EXPECT_EQ(loaded.GetItemText(r, 1), Cut(rows[static_cast<size_t>(r)][2], 15));
        EXPECT_EQ(loaded.GetItemData(r), Int(rows[static_cast<size_t>(r)][0]));
    }
    // Any other kind loads nothing and reports success.
    EXPECT_EQ(loaded.LoadRecords(7), 1);
    EXPECT_EQ(loaded.GetItemCount(), static_cast<int>(rows.size()));
}

TEST_F(RecordListTest, TransponderRowsShowMegahertzPolarityAndFec)
{
    OpenSample(SampleTarget::Veyra400);
    struct Case {
        int frequency, fec, pol;
        const char* freq;
        const char* polText;
        const char* fecText;
    };
    // Frequency is divided by 1000 and truncated, so 11778999 gives "11778". A pol of 0 reads
    // Vertical and any non-zero pol reads Horizontal. FEC values 1 to 5 map to 1/2 through 7/8,
    // and 0, 6 and -1 give an empty text.
    const Case cases[] = {
            {11778999, 0, 1, "11778", "Horizontal", ""},
            {11778000, 1, 0, "11778", "Vertical", "1/2"},
            {3840000, 2, 2, "3840", "Horizontal", "2/3"},
            {12000, 3, 0, "12", "Vertical", "3/4"},
            {10700500, 4, 0, "10700", "Vertical", "5/6"},
            {11000000, 5, 0, "11000", "Vertical", "7/8"},
            {11000000, 6, 0, "11000", "Vertical", ""},
            {11000000, -1, 0, "11000", "Vertical", ""},
    };
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetTps);
    int nRow = 0;
    for (const Case& c : cases) {
        TpRecord rec{};
        rec.NIT_ID = 500 + nRow;
        rec.frequency = c.frequency;
        rec.symbol_rate = 27500;
        rec.fec = c.fec;
        rec.pol = c.pol;
        list.InsertTpRow(rec);
        EXPECT_EQ(RowTexts(list, nRow),
                  (std::vector<QString>{c.freq, "27500", c.polText, c.fecText}))
                << "row " << nRow;
        // A transponder row's item data is its NIT_ID.
        EXPECT_EQ(list.GetItemData(nRow), 500 + nRow);
        ++nRow;
    }

    CRecordListCtrl loaded;
    loaded.InsertColumnSet(CRecordListCtrl::kColumnSetTps);
    // LoadTpRows loads only the transponders of the satellite it is given.
    ASSERT_EQ(loaded.LoadTpRows(2), 1);
    const auto rows =
            Rows("SELECT NIT_ID, frequency / 1000, symbol_rate FROM NITInfo WHERE SAT_ID = 2");
    ASSERT_EQ(loaded.GetItemCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < loaded.GetItemCount(); ++r) {
        EXPECT_EQ(loaded.GetItemText(r, 0), Latin1(rows[static_cast<size_t>(r)][1]));
        EXPECT_EQ(loaded.GetItemText(r, 1), Latin1(rows[static_cast<size_t>(r)][2]));
        EXPECT_EQ(loaded.GetItemData(r), Int(rows[static_cast<size_t>(r)][0]));
    }
    // A satellite without transponders adds nothing.
    Sql("DELETE FROM NITInfo WHERE SAT_ID = 3");
    // Unlike the favourite loader, this one returns 0 for an empty result. It does not clear the
    // rows already loaded.
    EXPECT_EQ(loaded.LoadTpRows(3), 0);
    EXPECT_EQ(loaded.GetItemCount(), static_cast<int>(rows.size()));
}

TEST_F(RecordListTest, LnbRowsShowTypesPortsToneAndEmptySlots)
{
    OpenSample(SampleTarget::Veyra400);
    const QString strSat = Latin1(Text("SELECT Name FROM SATInfo WHERE SAT_ID = 2"));
    struct Case {
        uint8_t valid, type, motor, d10, d11, tone;
        uint16_t lo;
        std::vector<QString> texts;  // columns 1..5
    };
    // Types 0 to 2 read C_LNB, Ku_LNB and UNIV_LNB, and type 9 reads empty. With motor 0 the
    // DiSEqC text is "d10 / d11": 0 reads "-", 1 to 4 read A to D, 6 in d10 reads "mini B", and 7
    // in d10 or 5 in d11 reads empty. Motor 1 and 2 read "1.2" and "1.3" whatever the ports hold.
    // Tone 0 to 2 reads OFF, ON and AUTO, and 3 reads empty.
    const std::vector<Case> cases = {
            {1, 0, 0, 1, 0, 0, 5150, {"C_LNB", "5150", "A / -", strSat, "OFF"}},
            {1, 1, 0, 6, 4, 1, 9750, {"Ku_LNB", "9750", "mini B / D", strSat, "ON"}},
            {1, 2, 0, 0, 2, 2, 65535, {"UNIV_LNB", "65535", "- / B", strSat, "AUTO"}},
            {1, 2, 1, 3, 3, 0, 9750, {"UNIV_LNB", "9750", "1.2", strSat, "OFF"}},
            {1, 1, 2, 1, 1, 1, 10600, {"Ku_LNB", "10600", "1.3", strSat, "ON"}},
            {1, 9, 0, 7, 5, 3, 1, {"", "1", " / ", strSat, ""}},
            {0, 2, 2, 1, 1, 1, 9750, {"No data", "No data", "-", "No data", "-"}},
    };
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetLnbs);
    int nSlot = 0;
    for (const Case& c : cases) {
        LnbRecord rec{};
        rec.valid = c.valid;
        rec.lnb_type = c.type;
        rec.motor_diseqc = c.motor;
        rec.diseqc10 = c.d10;
        rec.diseqc11 = c.d11;
        rec.tone22k = c.tone;
        rec.lo_freq = c.lo;
        rec.SAT_ID = 2;
        list.InsertLnbRow(nSlot, rec);
        // Column 0 is the slot number counted from 1, and LNB rows carry 0 as item data.
        std::vector<QString> expected = {QString::number(nSlot + 1)};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(RowTexts(list, nSlot), expected) << "slot " << nSlot;
        EXPECT_EQ(list.GetItemData(nSlot), 0);
        ++nSlot;
    }
}

TEST_F(RecordListTest, FavouriteRowsCarryTheirEntryIds)
{
    OpenSample(SampleTarget::Veyra400);
    CRecordListCtrl list;
    list.InsertColumn(0, "Favourite", Qt::AlignLeft, 120);
    // Favourite rows follow favlist_seq. Names are cut at 15 bytes, and the item data is
    // FAVList_ID.
    ASSERT_EQ(list.LoadFavListRows(1), 1);
    const auto rows = Rows(
            "SELECT FAVList_ID, Name FROM FAVListInfo WHERE FAVGRP_ID = 1 ORDER BY favlist_seq");
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < list.GetItemCount(); ++r) {
        EXPECT_EQ(list.GetItemText(r, 0), Cut(rows[static_cast<size_t>(r)][1], 15));
        EXPECT_EQ(list.GetItemData(r), Int(rows[static_cast<size_t>(r)][0]));
    }
    // A group without entries loads nothing and still reports success.
    Sql("DELETE FROM FAVListInfo WHERE FAVGRP_ID = 2");
    CRecordListCtrl empty;
    empty.InsertColumn(0, "Favourite", Qt::AlignLeft, 120);
    // An empty favourite group returns 1, while an empty transponder list returns 0.
    EXPECT_EQ(empty.LoadFavListRows(2), 1);
    EXPECT_EQ(empty.GetItemCount(), 0);
}

TEST_F(RecordListTest, EmptyOrFailingChannelListLoadsNothing)
{
    SampleDbOptions options;
    options.channels = 0;
    OpenSample(SampleTarget::Veyra400, options);
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    // With no channels the loader returns 0. With the table dropped it returns 0 as well and the
    // list stays empty.
    EXPECT_EQ(list.LoadRecords(CRecordListCtrl::kLoadChannels), 0);
    Sql("DROP TABLE ChannelInfo");
    EXPECT_EQ(list.LoadRecords(CRecordListCtrl::kLoadChannels), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
}

// ---------------------------------------------------------------- painting

// A pixel of the grabbed control at a viewport point.
QColor PixelAt(const CRecordListCtrl& list, const QImage& image, QPoint ptViewport)
{
    // The grabbed image is in the control's coordinates, so viewport points are mapped into them
    // first.
    const QPoint pt = list.viewport()->mapTo(&list, ptViewport);
    return image.pixelColor(pt);
}

TEST_F(RecordListTest, OddRowsAreShadedAndTheGridFramesOnlyExistingRows)
{
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    for (int r = 0; r < 4; ++r)
        list.InsertItem(r, QString::number(r + 1));
    ShowList(list);
    // The style marks the focused current row; keep it out of the picture.
    list.setCurrentItem(nullptr);
    const QImage image = list.grab().toImage();

    // Pixels are sampled 4 pixels inside column 2, away from its grid line.
    const int nTypeLeft = list.header()->sectionViewportPosition(2);
    const QColor base = list.palette().color(QPalette::Base);
    for (int r = 0; r < 4; ++r) {
        const QRect rect = list.GetRowRect(r);
        const QPoint pt(nTypeLeft + 4, rect.center().y());
        // Odd rows are painted in the shade colour, and even rows are left in the palette's base
        // colour.
        EXPECT_EQ(PixelAt(list, image, pt), r % 2 ? CRecordListCtrl::kShadeColor : base)
                << "row " << r;
    }

    // A line at the right edge of every visible column, along the rows.
    const QRect row1 = list.GetRowRect(1);
    // x sums the column widths, so x - 1 is the last pixel of column c. Columns that end beyond
    // the viewport are not checked.
    int x = 0;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        x += list.columnWidth(c);
        if (x >= list.viewport()->width())
            break;
        EXPECT_EQ(PixelAt(list, image, QPoint(x - 1, row1.center().y())),
                  CRecordListCtrl::kGridColor)
                << "column " << c;
    }
    // The bottom line just below the last row; nothing further down.
    const int nBottom = list.GetRowRect(3).bottom() + 1;
    const int nColumnEdge = list.columnWidth(0) - 1;
    EXPECT_EQ(PixelAt(list, image, QPoint(60, nBottom + 2)), CRecordListCtrl::kGridColor);
    EXPECT_EQ(PixelAt(list, image, QPoint(nColumnEdge, nBottom + 1)), CRecordListCtrl::kGridColor);
    EXPECT_EQ(PixelAt(list, image, QPoint(nColumnEdge, nBottom + 12)), base);
    EXPECT_EQ(PixelAt(list, image, QPoint(1, nBottom + 12)), base);
    // The left edge and the line under the header.
    EXPECT_EQ(PixelAt(list, image, QPoint(1, row1.center().y())), CRecordListCtrl::kGridColor);
    // The point at y = 1 lies on the line under the header.
    EXPECT_EQ(PixelAt(list, image, QPoint(60, 1)), CRecordListCtrl::kGridColor);

    // Shading follows the rows' new indexes after a deletion.
    list.DeleteItem(0);
    // Clearing the current row again keeps the focus mark out of the new image.
    list.setCurrentItem(nullptr);
    const QImage after = list.grab().toImage();
    // After row 0 is deleted, the old row 1 becomes row 0 and is painted in base colour, so the
    // shade follows the index and not the item.
    for (int r = 0; r < 3; ++r) {
        const QPoint pt(nTypeLeft + 4, list.GetRowRect(r).center().y());
        EXPECT_EQ(PixelAt(list, after, pt), r % 2 ? CRecordListCtrl::kShadeColor : base)
                << "row " << r;
    }
}

TEST_F(RecordListTest, NoRowsNoGrid)
{
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    ShowList(list);
    const QImage image = list.grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    const QImage viewport =
            image.copy(QRect(list.viewport()->mapTo(&list, QPoint(0, 0)), list.viewport()->size()));
    // Every third pixel of the viewport must be base colour. With no rows there is no grid at all:
    // no left edge and no line under the header.
    for (int y = 0; y < viewport.height(); y += 3)
        for (int x = 0; x < viewport.width(); x += 3)
            ASSERT_EQ(viewport.pixelColor(x, y), base) << x << "," << y;
}

TEST_F(RecordListTest, DragImageHoldsTheVisibleSelectedRows)
{
    CRecordListCtrl list;
    list.InsertColumnSet(CRecordListCtrl::kColumnSetChannels);
    for (int r = 0; r < 40; ++r)
        list.InsertItem(r, QString::number(r + 1));
    ShowList(list, 500, 200);

    // The sentinel shows that ptTopLeft is left untouched when there is no image.
    QPoint ptTopLeft(-7, -7);
    EXPECT_TRUE(list.CreateMultiDragImage(&ptTopLeft).isNull());
    EXPECT_EQ(ptTopLeft, QPoint(-7, -7));

    // This makes sure row 35 is off the page, below the visible rows.
    ASSERT_LT(list.GetCountPerPage(), 30);
    list.SetRowSelected(1, true);
    list.SetRowSelected(3, true);
    list.SetRowSelected(35, true);  // scrolled out of view
    const QPixmap image = list.CreateMultiDragImage(&ptTopLeft);
    ASSERT_FALSE(image.isNull());
    const QRect row1 = list.GetRowRect(1);
    const QRect row3 = list.GetRowRect(3);
    // The image starts at the left of the viewport, on the top of the first visible selected row.
    EXPECT_EQ(ptTopLeft, QPoint(0, row1.top()));
    // The whole rows, clipped to the view's width; row 35 is not part of it.
    EXPECT_EQ(image.size(), QSize(list.viewport()->width(), row3.bottom() - row1.top() + 1));
    ASSERT_FALSE(image.mask().isNull());
    const QImage pixels = image.toImage();
    EXPECT_EQ(pixels.pixelColor(5, row1.height() / 2).alpha(), 255);          // row 1
    // Row 2 is sampled 2 pixels above row 3's top. The mask makes that unselected row fully
    // transparent.
    EXPECT_EQ(pixels.pixelColor(5, row3.top() - row1.top() - 2).alpha(), 0);  // row 2: transparent
    EXPECT_EQ(pixels.pixelColor(5, row3.center().y() - row1.top()).alpha(), 255);  // row 3

    // Only a row out of view selected: nothing to show.
    list.SetRowSelected(1, false);
    list.SetRowSelected(3, false);
    // With only row 35 selected, which is out of view, the image is null again.
    EXPECT_TRUE(list.CreateMultiDragImage(&ptTopLeft).isNull());
}

}  // namespace
