// Channels in both schema variants, the channel cascade, and providers.

#include "db_fixture.h"

#include <cstring>

namespace {

// Adds MakeChannel, which builds records whose fields are all set, so a field dropped when writing
// or reading back shows up in operator==.
class ChannelTest : public DbTest {
protected:
    // ch_seq is the id plus 1000 and ch_order is the id, so id 5 gives seq 1005 and order 5. The
    // name is copied with strcpy and must fit ch.name.
    static ChannelRecord MakeChannel(int nId, const char* pszName)
    {
        ChannelRecord ch{};
        ch.ch_id = nId;
        ch.ch_seq = nId + 1000;
        ch.nit_id = 3;
        std::strcpy(ch.name, pszName);
        ch.pg_id = 28106;
        ch.sat_id = 1;
        ch.cas_type = 65535;
        ch.media_mode = 1;
        ch.video_pid = 0;
        ch.audio_pid = 512;
        ch.pcr_pid = 512;
        ch.pmt_pid = 100;
        ch.pch_id = 7;
        ch.tuner_id = -1;
        ch.audio_mode = 2;
        ch.lock = 1;
        ch.hide = 1;
        ch.day = 3;
        ch.ch_order = nId;
        ch.SDT_ID = 12;
        return ch;
    }
};

TEST_F(ChannelTest, SampleChannelsAreListedInChannelNumberOrderBelowTheIdBound)
{
    for (SampleTarget target :
         {SampleTarget::Corvid200, SampleTarget::Veyra300, SampleTarget::Veyra400}) {
        SCOPED_TRACE(SampleTargetName(target));
        SampleDbOptions options;
        options.channels = 300;
        OpenSample(target, options);
        OwnedList<ChannelRecord> list;
        ASSERT_EQ(m_db.ListChannels(&list.p), 300);
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(list[i].ch_order, i + 1);
            EXPECT_LT(list[i].ch_id, 20000);
            // Only Veyra300 lacks a provider column, so its records read back with SDT_ID 0.
            EXPECT_EQ(list[i].SDT_ID != 0, target != SampleTarget::Veyra300);
        }
        // With ids 1 to 300 below the bound, the next id is the highest listed id plus one.
        EXPECT_EQ(m_db.NextChannelId(), 301);
        ChannelRecord ch{};
        ASSERT_EQ(m_db.GetChannel(kSampleApostropheChannelId, &ch), 1);
        EXPECT_STREQ(ch.name, kSampleApostropheName);
    }
}

TEST_F(ChannelTest, InsertedChannelReadsBackFieldForField)
{
    for (SampleTarget target : {SampleTarget::Veyra400, SampleTarget::Veyra300}) {
        SCOPED_TRACE(SampleTargetName(target));
        OpenEmpty(target);
        // The apostrophe checks that the name is written and read back exactly.
        const ChannelRecord ch = MakeChannel(5, "Kids' Radio");
        ASSERT_EQ(m_db.InsertChannel(ch), 0);
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 1);
        ChannelRecord back{};
        ASSERT_EQ(m_db.GetChannel(5, &back), 1);
        ChannelRecord expected = ch;
        if (target == SampleTarget::Veyra300) {
            expected.SDT_ID = 0;  // not a column of this variant
        }
        EXPECT_TRUE(back == expected);
        OwnedList<ChannelRecord> list;
        ASSERT_EQ(m_db.ListChannels(&list.p), 1);
        EXPECT_TRUE(list[0] == expected);
    }
}

TEST_F(ChannelTest, UpdateNeverMovesAChannel)
{
    for (SampleTarget target : {SampleTarget::Corvid200, SampleTarget::Veyra300}) {
        SCOPED_TRACE(SampleTargetName(target));
        OpenEmpty(target);
        ASSERT_EQ(m_db.InsertChannel(MakeChannel(5, "Old")), 0);
        ChannelRecord ch = MakeChannel(77, "New name");
        ch.ch_order = 40;
        ch.SDT_ID = 9;
        ch.pg_id = 1;
        // The record asks for id 77 and order 40, but UpdateChannel keeps id 5 and order 5 and
        // takes only the other fields. No row 77 appears.
        ASSERT_EQ(m_db.UpdateChannel(5, ch), 0);
        ChannelRecord back{};
        ASSERT_EQ(m_db.GetChannel(5, &back), 1);
        EXPECT_EQ(back.ch_id, 5);
        EXPECT_EQ(back.ch_order, 5);
        EXPECT_STREQ(back.name, "New name");
        EXPECT_EQ(back.pg_id, 1);
        EXPECT_EQ(back.tuner_id, -1);
        EXPECT_EQ(back.SDT_ID, target == SampleTarget::Veyra300 ? 0 : 9);
        EXPECT_EQ(m_db.GetChannel(77, &back), 0);
    }
}

TEST_F(ChannelTest, WritingTheOtherVariantFailsAndChangesNothing)
{
    OpenEmpty(SampleTarget::Veyra300);  // 19 columns
    // The flag claims a provider column that this 19-column table lacks, so insert and update each
    // fail with -1 and one diagnostic line, and no row is written.
    g_bChannelSdt = 1;
    EXPECT_EQ(m_db.InsertChannel(MakeChannel(1, "A")), -1);
    EXPECT_EQ(m_db.UpdateChannel(1, MakeChannel(1, "A")), -1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 0);
    EXPECT_EQ(Diagnostics(), Lines(2, "sqlite3 error : 1\n"));

    OpenEmpty(SampleTarget::Veyra400);  // 20 columns
    g_bChannelSdt = 0;
    EXPECT_EQ(m_db.InsertChannel(MakeChannel(1, "A")), -1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 0);
}

TEST_F(ChannelTest, IdsAtOrAboveTheBoundAreIgnoredExceptByDeleteAll)
{
    OpenEmpty(SampleTarget::Corvid200);
    EXPECT_EQ(m_db.NextChannelId(), 1);
    for (int nId : {5, 7, 25000}) {
        ASSERT_EQ(m_db.InsertChannel(MakeChannel(nId, "X")), 0);
    }
    // 25000 is above the bound and is ignored, so the next id is 7 plus one.
    EXPECT_EQ(m_db.NextChannelId(), 8);
    OwnedList<ChannelRecord> list;
    ASSERT_EQ(m_db.ListChannels(&list.p), 2);
    EXPECT_EQ(list[0].ch_id, 5);
    EXPECT_EQ(list[1].ch_id, 7);
    // DeleteAllChannels is the one call that also removes the channel at 25000.
    ASSERT_EQ(m_db.DeleteAllChannels(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 0);

    // At the top of the range the allocator hands out the bound itself.
    ASSERT_EQ(m_db.InsertChannel(MakeChannel(19999, "Last")), 0);
    EXPECT_EQ(m_db.NextChannelId(), 20000);
}

TEST_F(ChannelTest, DeletingAChannelRemovesItsEntriesEverywhere)
{
    OpenSample(SampleTarget::Veyra400);
    const int nId = kSampleSharedChannelId;  // in groups 1 and 2, with a schedule row
    ASSERT_GE(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 1"), 2);
    ASSERT_GE(Scalar("SELECT count(*) FROM ScheduleInfo WHERE ch_id = 1"), 1);
    // Adds a ScrambleInfo row for channel 1 so the cascade has one there to remove.
    Sql("INSERT INTO ScrambleInfo VALUES (1, 1280, 1801)");
    long long nOthers = Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID <> 1");
    ASSERT_EQ(m_db.DeleteChannel(nId), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ScheduleInfo WHERE ch_id = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ScrambleInfo WHERE ch_id = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), nOthers);
    // An id that is not there is no failure.
    EXPECT_EQ(m_db.DeleteChannel(9999), 0);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ChannelTest, ChannelDeletionStopsAtTheFirstFailingStep)
{
    OpenSample(SampleTarget::Corvid200);
    // The checks below show that ChannelInfo and ScheduleInfo rows are already gone when
    // ScrambleInfo fails, FAVListInfo rows are not yet removed, and nothing is undone.
    Sql("DROP TABLE ScrambleInfo");
    EXPECT_EQ(m_db.DeleteChannel(kSampleSharedChannelId), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    // The steps before the failing one are done, the ones after are not.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ScheduleInfo WHERE ch_id = 1"), 0);
    EXPECT_GE(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 1"), 2);
}

using ProviderTest = DbTest;

TEST_F(ProviderTest, ProviderIsFoundByItsExactName)
{
    OpenEmpty(SampleTarget::Veyra400);
    EXPECT_EQ(m_db.NextProviderId(), 1);
    ProviderRecord prov{};
    prov.SDT_ID = m_db.NextProviderId();
    std::strcpy(prov.provider_name, "O'Neil TV");
    ASSERT_EQ(m_db.InsertProvider(prov), 0);
    // The next provider id is the highest SDT_ID plus one: 1 on an empty table, 2 after inserting
    // id 1.
    EXPECT_EQ(m_db.NextProviderId(), 2);

    ProviderRecord found{};
    EXPECT_EQ(m_db.FindProvider("O'Neil TV", &found), 1);
    EXPECT_EQ(found.SDT_ID, 1);
    EXPECT_STREQ(found.provider_name, "O'Neil TV");
    // Fills the record with junk so the checks show that a miss clears it to id 0 and an empty
    // name.
    std::memset(&found, 0x33, sizeof found);
    EXPECT_EQ(m_db.FindProvider("o'neil tv", &found), 0);
    EXPECT_EQ(found.SDT_ID, 0);
    EXPECT_STREQ(found.provider_name, "");
    // The name is matched as a literal value, so this string finds nothing.
    EXPECT_EQ(m_db.FindProvider("x' OR '1'='1", &found), 0);

    Sql("INSERT INTO SDTInfo VALUES (5, 'O''Neil TV')");
    // The return value counts the matching rows. With two rows named alike it gives 2, and the
    // record keeps the first match, id 1.
    EXPECT_EQ(m_db.FindProvider("O'Neil TV", &found), 2);
    EXPECT_EQ(found.SDT_ID, 1);
}

TEST_F(ProviderTest, ProviderNamesAreCutTo31Characters)
{
    OpenEmpty(SampleTarget::Corvid200);
    const std::string strLong = "A provider name of forty chars!!!!!!!!!!";
    ASSERT_EQ(strLong.size(), 40u);
    Sql("INSERT INTO SDTInfo VALUES (3, '" + strLong + "')");
    ProviderRecord prov;
    // Junk fill again. GetProvider returns 0 both on a hit and on a miss, so only the record shows
    // the difference: id 3 with the first 31 characters, or id 0 with an empty name.
    std::memset(&prov, 0x44, sizeof prov);
    EXPECT_EQ(m_db.GetProvider(3, &prov), 0);
    EXPECT_EQ(prov.SDT_ID, 3);
    EXPECT_EQ(std::string(prov.provider_name), strLong.substr(0, 31));
    EXPECT_EQ(m_db.GetProvider(4, &prov), 0);
    EXPECT_EQ(prov.SDT_ID, 0);
    EXPECT_STREQ(prov.provider_name, "");
    // Provider 3 was inserted directly, so the next provider id is 3 plus one.
    EXPECT_EQ(m_db.NextProviderId(), 4);
}

}  // namespace
