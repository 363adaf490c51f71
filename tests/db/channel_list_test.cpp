// What the channel list needs from the statement layer in one go: its rows
// with their satellite, transponder and provider parts, deleting a selection,
// and renumbering's rewrite.

#include "db_fixture.h"

#include <cstring>

namespace {

// Adds to DbTest two ways of reading the same channel rows, so that a test can compare the batch
// read with per-channel lookups, and a text snapshot of the tables that a channel deletion
// changes.
class ChannelListTest : public DbTest {
protected:
    // The rows as the list looked them up before: one GetChannelRow per
    // channel ListChannels gives.
    std::vector<ChannelRowRecord> RowsLookedUpOneByOne()
    {
        std::vector<ChannelRowRecord> rows;
        OwnedList<ChannelRecord> channels;
        // ListChannels hands over a new[] array that OwnedList frees and returns its count, so a
        // negative failure code makes the loop run zero times and gives an empty vector.
        int nCount = m_db.ListChannels(&channels.p);
        for (int i = 0; i < nCount; ++i) {
            // The row is zero-initialised because it is compared whole with operator==, so fields
            // that GetChannelRow leaves unset must match on both sides.
            ChannelRowRecord row{};
            m_db.GetChannelRow(channels[i], &row);
            rows.push_back(row);
        }
        return rows;
    }

    // Copies the array from ListChannelRows into a vector. A negative count is flagged by
    // EXPECT_GE and clamped to zero so the copy range stays valid: -1 gives an empty vector.
    std::vector<ChannelRowRecord> RowsReadAtOnce()
    {
        OwnedList<ChannelRowRecord> list;
        int nCount = m_db.ListChannelRows(&list.p);
        EXPECT_GE(nCount, 0);
        return std::vector<ChannelRowRecord>(list.p, list.p + std::max(nCount, 0));
    }

    // Every row of the tables a channel deletion touches, in a fixed order.
    static std::string ChannelTables()
    {
        std::string str;
        for (const char* pszTable :
             {"ChannelInfo", "ScheduleInfo", "ScrambleInfo", "FAVListInfo"}) {
            str += pszTable;
            // Each table adds one line such as "ChannelInfo: 1,1;2,1", meaning id,count per ch_id
            // in id order. quote() keeps NULL ids visible, and an empty table reads back as
            // "<null>" through TextOf.
            str += ": " +
                   TextOf(std::string("SELECT group_concat(r, ';') FROM (SELECT quote(ch_id) "
                                      "|| ',' || count(*) AS r FROM ") +
                          pszTable + " GROUP BY ch_id ORDER BY ch_id)") +
                   "\n";
        }
        return str;
    }
};

TEST_F(ChannelListTest, RowsReadAtOnceMatchTheLookUpsOfEachRow)
{
    for (SampleTarget target :
         {SampleTarget::Corvid200, SampleTarget::Veyra300, SampleTarget::Veyra400}) {
        SCOPED_TRACE(SampleTargetName(target));
        SampleDbOptions options;
        options.channels = 400;
        OpenSample(target, options);
        // Rows without their satellite, transponder or provider.
        Sql("UPDATE ChannelInfo SET sat_id = 999 WHERE ch_id = 10");
        Sql("UPDATE ChannelInfo SET nit_id = 30000 WHERE ch_id = 11");
        // Veyra300 is skipped because its ChannelInfo has no SDT_ID column, as the other test
        // file's 19-column variant shows.
        if (target != SampleTarget::Veyra300) {
            Sql("UPDATE ChannelInfo SET SDT_ID = 777 WHERE ch_id = 12");
        }
        std::vector<ChannelRowRecord> rows = RowsReadAtOnce();
        ASSERT_EQ(rows.size(), 400u);
        // Vector equality also compares order, so the batch read must give its rows in the same
        // order that ListChannels gives its channels.
        EXPECT_TRUE(rows == RowsLookedUpOneByOne());
        EXPECT_TRUE(Diagnostics().empty());
    }
}

// Tables as the receiver may have them: ids twice, ids wider than 16 bits,
// numbers stored as reals, NULL names, over-long provider names.
TEST_F(ChannelListTest, OddLookUpTablesGiveTheRowsTheLookUpsGive)
{
    OpenEmpty(SampleTarget::Corvid200);
    // Keys without a declared type keep reals as reals.
    Sql("DROP TABLE SATInfo; CREATE TABLE SATInfo (SAT_ID, Name, posi_index, posi_index_org, "
        "SAT_seq, position, position_org, added)");
    Sql("DROP TABLE NITInfo; CREATE TABLE NITInfo (NIT_ID, SAT_ID, symbol_rate, frequency, fec, "
        "pol, drift, ts_id, network_id, package_id)");
    Sql("DROP TABLE SDTInfo; CREATE TABLE SDTInfo (SDT_ID, provider_name)");
    Sql("INSERT INTO SATInfo VALUES (1, 'First', 0, 0, 1, 192, 192, 0)");
    // Two satellites share id 1. rows[0] expects "First", so when an id repeats, the row inserted
    // first is the one used.
    Sql("INSERT INTO SATInfo VALUES (1, 'Second', 0, 0, 2, 130, 130, 0)");
    Sql("INSERT INTO SATInfo VALUES (2.0, 'Real', 0, 0, 3, 0, 0, 0)");
    Sql("INSERT INTO SATInfo VALUES (65539, 'Wide', 0, 0, 4, 0, 0, 0)");
    Sql("INSERT INTO SATInfo VALUES ('3', 'Text', 0, 0, 5, 0, 0, 0)");
    Sql("INSERT INTO NITInfo VALUES (5, 1, 27500, 11778999, 3, 1, 0, NULL, NULL, NULL)");
    Sql("INSERT INTO NITInfo VALUES (5, 1, 22000, 10700000, 3, 0, 0, NULL, NULL, NULL)");
    // Transponder 6.5 is a real that is not whole, so channel 2's transponder id 6 does not match
    // it and its frequency stays 0.
    Sql("INSERT INTO NITInfo VALUES (6.5, 1, 1, 1, 1, 1, 0, NULL, NULL, NULL)");
    Sql("INSERT INTO SDTInfo VALUES (3, '" + std::string(40, 'P') + "')");
    Sql("INSERT INTO SDTInfo VALUES (4, NULL)");
    struct Channel {
        int nId;
        const char* pszSat;
        const char* pszNit;
        const char* pszSdt;
    };
    const Channel channels[] = {
            {1, "1", "5", "3"},              // the first of two satellites and transponders
            {2, "2", "6", "4"},              // a whole real key; one that is not; a NULL name
            {3, "65537", "65541", "65539"},  // wider ids are asked for as 16 bits
            {4, "3", "7", "0"},              // a text key, and nothing to find
            {5, "NULL", "NULL", "NULL"},
    };
    for (const Channel& c : channels) {
        std::string strId = std::to_string(c.nId);
        // Twenty values per channel, with the id repeated as the 19th value. The checks below read
        // rows[0] to rows[3] as channels 1 to 4.
        Sql("INSERT INTO ChannelInfo VALUES (" + strId + ", 0, 'Ch" + strId + "', " + c.pszNit +
            ", 0, " + c.pszSat + ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, " + strId + ", " +
            c.pszSdt + ")");
    }
    std::vector<ChannelRowRecord> rows = RowsReadAtOnce();
    ASSERT_EQ(rows.size(), 5u);
    // The odd keys must come out the same through the batch query and through the single lookups,
    // including which duplicate wins.
    EXPECT_TRUE(rows == RowsLookedUpOneByOne());

    // Channel 1 finds satellite 1's first row, transponder 5's first row (11778999, 27500, pol 1)
    // and provider 3, whose 40 P's are cut to 31.
    EXPECT_STREQ(rows[0].sat_name, "First");
    EXPECT_EQ(rows[0].frequency, 11778999);
    EXPECT_EQ(rows[0].symbol_rate, 27500);
    EXPECT_EQ(rows[0].pol, 1);
    EXPECT_EQ(rows[0].provider_name, std::string(31, 'P'));
    // Channel 2's satellite 2 matches the key 2.0, but transponder 6 does not match 6.5, and
    // provider 4's NULL name reads back as an empty string.
    EXPECT_STREQ(rows[1].sat_name, "Real");
    EXPECT_EQ(rows[1].frequency, 0);
    EXPECT_STREQ(rows[1].provider_name, "");
    // Channel 3's ids 65537, 65541 and 65539 each lose 65536 and become 1, 5 and 3, so the row
    // repeats channel 1's satellite, transponder and provider.
    EXPECT_STREQ(rows[2].sat_name, "First");
    EXPECT_EQ(rows[2].frequency, 11778999);
    EXPECT_EQ(rows[2].provider_name, std::string(31, 'P'));
    // Channel 4's integer satellite 3 does not match the text key '3', so the satellite name stays
    // empty.
    EXPECT_STREQ(rows[3].sat_name, "");
}

TEST_F(ChannelListTest, UnreadableLookUpTableEmptiesItsPartOfEveryRow)
{
    SampleDbOptions options;
    options.channels = 50;
    OpenSample(SampleTarget::Veyra400, options);
    Sql("DROP TABLE SDTInfo");
    // The one-column NITInfo can no longer supply transponder fields, and SDTInfo is gone, so both
    // of those lookups fail while the satellite lookup still works.
    Sql("DROP TABLE NITInfo; CREATE TABLE NITInfo (NIT_ID INTEGER)");
    // Drains earlier diagnostic lines so that the check below counts only those written by the
    // batch read.
    Diagnostics();
    std::vector<ChannelRowRecord> rows = RowsReadAtOnce();
    ASSERT_EQ(rows.size(), 50u);
    // Only two lines for 50 rows: each unreadable table fails once for the whole read, not once
    // per row.
    EXPECT_EQ(Diagnostics(), (Lines{"sqlite3 error : 1\n", "sqlite3 error : 1\n"}));
    for (const ChannelRowRecord& row : rows) {
        EXPECT_STREQ(row.provider_name, "");
        EXPECT_EQ(row.frequency, 0);
        EXPECT_EQ(row.pol, 0);
    }
    EXPECT_STRNE(rows[0].sat_name, "");
    EXPECT_TRUE(rows == RowsLookedUpOneByOne());

    // Without a channel table there is no list at all.
    Sql("DROP TABLE ChannelInfo");
    ChannelRowRecord* pList = nullptr;
    // A failed read returns -1 and leaves the caller's pointer null, so the caller has nothing to
    // free.
    EXPECT_EQ(m_db.ListChannelRows(&pList), -1);
    EXPECT_EQ(pList, nullptr);
    FailNextAllocation<ChannelRowRecord> refuse;
    // A two-column ChannelInfo with one row is enough for the read to reach its allocation. The
    // refused allocation gives -7, which is SQLITE_NOMEM negated, and leaves pList null.
    Sql("CREATE TABLE ChannelInfo (ch_id INTEGER, ch_order INTEGER); INSERT INTO ChannelInfo "
        "VALUES (1, 1)");
    EXPECT_EQ(m_db.ListChannelRows(&pList), -7);
    EXPECT_EQ(pList, nullptr);
}

TEST_F(ChannelListTest, DeletingASelectionRemovesWhatDeletingEachChannelRemoves)
{
    SampleDbOptions options;
    options.channels = 300;
    // Channel 1 is in two groups and has a schedule; 6 is scrambled; 25000
    // lies above the listing bound; 4000 does not exist; ids repeat.
    const std::vector<uint16_t> ids = {1, 6, 7, 150, 151, 152, 299, 25000, 4000, 6, 1};

    OpenSample(SampleTarget::Veyra400, options);
    for (uint16_t nId : ids) {
        ASSERT_EQ(m_db.DeleteChannel(nId), 0);
    }
    const std::string strOneByOne = ChannelTables();

    OpenSample(SampleTarget::Veyra400, options);
    const std::string strSchema = TextOf("SELECT group_concat(sql, ';') FROM sqlite_master");
    const std::string strBefore = ChannelTables();
    // Repeated ids, an id at or above the listing bound and an id that does not exist all still
    // give 0.
    ASSERT_EQ(m_db.DeleteChannels(ids.data(), static_cast<int>(ids.size())), 0);
    EXPECT_EQ(ChannelTables(), strOneByOne);
    // Guards against a vacuous match: the deletion must actually have changed the tables.
    EXPECT_NE(ChannelTables(), strBefore);
    EXPECT_FALSE(InTransaction());
    // The user's file gains no table or index; the selection lived elsewhere.
    EXPECT_EQ(TextOf("SELECT group_concat(sql, ';') FROM sqlite_master"), strSchema);

    // An empty selection changes nothing; a second one works like the first.
    ASSERT_EQ(m_db.DeleteChannels(nullptr, 0), 0);
    EXPECT_EQ(ChannelTables(), strOneByOne);
    const uint16_t more[] = {2, 3};
    ASSERT_EQ(m_db.DeleteChannels(more, 2), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id IN (2, 3)"), 0);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ChannelListTest, SelectionThatCannotBeDeletedWhollyStaysWhole)
{
    struct Case {
        const char* pszName;
        const char* pszBreak;
        int nResult;
    };
    // A trigger aborting deletes from FAVListInfo gives -19 (SQLITE_CONSTRAINT negated), and a
    // dropped ScrambleInfo gives -1. In each case the diagnostic carries the positive code.
    const Case cases[] = {
            {"favourite entries refuse",
             "CREATE TRIGGER keep BEFORE DELETE ON FAVListInfo BEGIN SELECT RAISE(ABORT, 'no'); "
             "END",
             -19},
            {"scrambling table missing", "DROP TABLE ScrambleInfo", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenSample(SampleTarget::Veyra400);
        Sql(c.pszBreak);
        const std::string strBefore = TextOf("SELECT count(*) FROM ChannelInfo") + "/" +
                                      TextOf("SELECT count(*) FROM FAVListInfo");
        Diagnostics();
        const uint16_t ids[] = {1, 2, 3};
        EXPECT_EQ(m_db.DeleteChannels(ids, 3), c.nResult);
        EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : " + std::to_string(-c.nResult) + "\n"});
        EXPECT_FALSE(InTransaction());
        // Unlike DeleteChannel, which keeps the steps done before a failure, the batch is rolled
        // back whole, so both counts match the snapshot.
        EXPECT_EQ(TextOf("SELECT count(*) FROM ChannelInfo") + "/" +
                          TextOf("SELECT count(*) FROM FAVListInfo"),
                  strBefore);
    }
}

TEST_F(ChannelListTest, RewriteReplacesTheListedChannelsOnlyAndWhollyOrNotAtAll)
{
    SampleDbOptions options;
    options.channels = 30;
    OpenSample(SampleTarget::Veyra300, options);
    OwnedList<ChannelRecord> list;
    ASSERT_EQ(m_db.ListChannels(&list.p), 30);
    std::vector<ChannelRecord> reversed(list.p, list.p + 30);
    // After reversal each record gets order i+1, so the channel that was listed last is now listed
    // first.
    std::reverse(reversed.begin(), reversed.end());
    for (std::size_t i = 0; i < reversed.size(); ++i) {
        reversed[i].ch_order = static_cast<int32_t>(i + 1);
    }
    // The sample holds channels at or above 20000 that ListChannels does not return, and the
    // rewrite must leave them untouched.
    const long long nHigh = Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id >= 20000");
    ASSERT_GT(nHigh, 0);

    ASSERT_EQ(m_db.RewriteListedChannels(reversed.data(), 30), 0);
    OwnedList<ChannelRecord> after;
    ASSERT_EQ(m_db.ListChannels(&after.p), 30);
    for (int i = 0; i < 30; ++i) {
        // ListChannels orders by ch_order, so the new listing must match the reversed records
        // field for field.
        EXPECT_TRUE(after[i] == reversed[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id >= 20000"), nHigh);

    // A record that cannot be written (its id twice) leaves the table as it was.
    const std::string strBefore = TextOf("SELECT group_concat(ch_id || ':' || ch_order) FROM "
                                         "ChannelInfo");
    std::vector<ChannelRecord> twice = {reversed[0], reversed[1], reversed[0]};
    // The repeated id makes the second insert of reversed[0] fail with -19, and the rows already
    // written are undone.
    EXPECT_EQ(m_db.RewriteListedChannels(twice.data(), 3), -19);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id || ':' || ch_order) FROM ChannelInfo"), strBefore);
}

// Renumbering writes the listed channels again in list order without
// passing them through records: a name longer than a record holds, a NULL
// and a value wider than its record field come back exactly as stored.
class ChannelRenumberTest : public DbTest, public ::testing::WithParamInterface<SampleTarget> {
protected:
    // Every column of every channel, ch_order left out, by ch_id.
    static std::string Cells()
    {
        // quote() tells NULL, text and numbers apart, so the day NULL and the text 'x' set on
        // channel 3 stay distinguishable when compared.
        return TextOf("SELECT group_concat(r, '|') FROM (SELECT quote(ch_id) || ',' || "
                      "quote(ch_seq) || ',' || quote(name) || ',' || quote(nit_id) || ',' || "
                      "quote(pg_id) || ',' || quote(tuner_id) || ',' || quote(audio_mode) || ',' "
                      "|| quote(day) AS r FROM ChannelInfo ORDER BY ch_id)");
    }
    static std::string Orders()
    {
        // ch_id:ch_order pairs in id order, comma-separated, used to show that a failed
        // renumbering moved nothing.
        return TextOf("SELECT group_concat(ch_id || ':' || ch_order) FROM (SELECT ch_id, ch_order "
                      "FROM ChannelInfo ORDER BY ch_id)");
    }
};

TEST_P(ChannelRenumberTest, WritesTheOrderGivenAndKeepsEveryOtherCellAsStored)
{
    SampleDbOptions options;
    options.channels = 12;
    OpenSample(GetParam(), options);
    Sql("UPDATE ChannelInfo SET name = 'A name of twenty-six bytes', day = NULL, "
        "tuner_id = 70000, audio_mode = 'x' WHERE ch_id = 3");
    const std::string strHigh =
            TextOf("SELECT group_concat(ch_id || ':' || ch_order) FROM ChannelInfo WHERE ch_id >= "
                   "20000");
    const std::string strCells = Cells();
    std::vector<uint16_t> ids;
    // The ids run from 12 down to 1, so channel 12 should get order 1 and channel 1 order 12, as
    // checked below with i=0 giving id 12 and order 1.
    for (long long nId = 12; nId >= 1; --nId) {
        ids.push_back(static_cast<uint16_t>(nId));
    }
    ASSERT_EQ(m_db.RenumberListedChannels(ids.data(), 12), 0);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Cells(), strCells);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Scalar("SELECT ch_order FROM ChannelInfo WHERE ch_id = " +
                         std::to_string(ids[static_cast<std::size_t>(i)])),
                  i + 1);
    }
    // Channels at or above the bound are not in the list, and their orders must be unchanged.
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id || ':' || ch_order) FROM ChannelInfo WHERE ch_id "
                     ">= 20000"),
              strHigh);
    // Only the 20-column variant has SDT_ID; the rewrite there must not leave any provider id
    // NULL.
    if (ColumnsOf("ChannelInfo") == 20) {
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE SDT_ID IS NULL"), 0);
    }
}

TEST_P(ChannelRenumberTest, AListThatIsNotTheFilesChangesNothing)
{
    SampleDbOptions options;
    options.channels = 5;
    OpenSample(GetParam(), options);
    const std::string strBefore = Orders();
    struct Case {
        const char* what;
        std::vector<uint16_t> ids;
        int result;
    };
    // The list must name exactly the channels that ListChannels gives, each once. Too few, an
    // extra id, a repeat, or an id at the bound all return kRenumberMismatch.
    const Case cases[] = {
            {"one listed channel missing", {5, 4, 3, 2}, CChannelDb::kRenumberMismatch},
            {"an id the file lacks", {5, 4, 3, 2, 1, 9}, CChannelDb::kRenumberMismatch},
            {"an id twice", {5, 4, 3, 2, 1, 1}, CChannelDb::kRenumberMismatch},
            {"an id above the listing bound", {5, 4, 3, 2, 20000}, CChannelDb::kRenumberMismatch},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_db.RenumberListedChannels(c.ids.data(), static_cast<int>(c.ids.size())),
                  c.result)
                << c.what;
        EXPECT_FALSE(InTransaction()) << c.what;
        EXPECT_EQ(Orders(), strBefore) << c.what;
    }
    // A channel that cannot be written again fails the whole renumbering.
    Sql("CREATE TRIGGER refuse BEFORE INSERT ON ChannelInfo WHEN new.ch_id = 2 BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END");
    const std::vector<uint16_t> ids = {5, 4, 3, 2, 1};
    EXPECT_EQ(m_db.RenumberListedChannels(ids.data(), 5), -SQLITE_CONSTRAINT);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Orders(), strBefore);
}

INSTANTIATE_TEST_SUITE_P(Targets, ChannelRenumberTest,
                         ::testing::Values(SampleTarget::Veyra300, SampleTarget::Veyra400),
                         [](const auto& info) {
                             // Each instance is named after its target so that failures show which
                             // schema variant broke.
                             return std::string(SampleTargetName(info.param));
                         });

}  // namespace
