// Favourite groups, their channel lists and the receiver options.

#include "db_fixture.h"

#include <cstring>

namespace {

// FavouriteTest fixture: each test first opens a database through MakeChannels, or opens a sample
// itself, and then works on the favourite tables through m_db.
class FavouriteTest : public DbTest {
protected:
    // Channels 1..n named "Ch n" and no groups.
    void MakeChannels(int n)
    {
        OpenEmpty(SampleTarget::Veyra400);
        for (int i = 1; i <= n; ++i) {
            std::string strId = std::to_string(i);
            // Channel i gets i as its ch_id and again as its nineteenth value, and the name 'Ch
            // i', which ListFavList later reports (channel 3 lists as "Ch 3").
            Sql("INSERT INTO ChannelInfo VALUES (" + strId + ", 0, 'Ch " + strId +
                "', 1, 1, 1, 0, 0, 1, 2, 1, 3, 0, 0, 0, 0, 0, 0, " + strId + ", 1)");
        }
    }

    static std::string GroupOrder()
    {
        // Group ids are joined in FAVGRP_Seq order, not id order, so the result shows where each
        // group sits. After the swap below this is "1,4,3,2".
        return TextOf("SELECT group_concat(FAVGRP_ID, ',') FROM (SELECT FAVGRP_ID FROM FAVGRPInfo "
                      "ORDER BY FAVGRP_Seq)");
    }
};

TEST_F(FavouriteTest, GroupsAreAddedAtTheEndAndListedInOrder)
{
    // With zero channels, MakeChannels only opens an empty Veyra400 database.
    MakeChannels(0);
    EXPECT_EQ(m_db.InsertFavGroup("News"), 1);
    EXPECT_EQ(m_db.InsertFavGroup("Kids' Corner"), 2);
    // Group 1 is moved to seq 9 so the next insert shows how its seq is chosen. It gets 10, which
    // is the largest seq plus one, not the row count plus one (3).
    Sql("UPDATE FAVGRPInfo SET FAVGRP_Seq = 9 WHERE FAVGRP_ID = 1");
    EXPECT_EQ(m_db.InsertFavGroup("Sport"), 3);
    EXPECT_EQ(Scalar("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE FAVGRP_ID = 3"), 10);
    // The rename changes only the name: group 1 keeps seq 9, as checked below.
    ASSERT_EQ(m_db.RenameFavGroup("Movies", 1), 0);

    OwnedList<FavGroupRecord> groups;
    // ListFavGroups returns the count and sorts by seq: group 2 (seq 2), then 1 (seq 9), then 3
    // (seq 10). The apostrophe in "Kids' Corner" comes back unchanged.
    ASSERT_EQ(m_db.ListFavGroups(&groups.p), 3);
    EXPECT_EQ(groups[0].FAVGRP_ID, 2);
    EXPECT_STREQ(groups[0].name, "Kids' Corner");
    EXPECT_EQ(groups[1].FAVGRP_ID, 1);
    EXPECT_STREQ(groups[1].name, "Movies");
    EXPECT_EQ(groups[1].FAVGRP_Seq, 9);
    EXPECT_EQ(groups[2].FAVGRP_ID, 3);
}

TEST_F(FavouriteTest, SwappingGroupsExchangesTheirSeqThroughTheReservedValue)
{
    MakeChannels(0);
    // Group 4 has seq 5, so the seqs are not contiguous and the swap must exchange the values
    // themselves.
    Sql("INSERT INTO FAVGRPInfo VALUES (1, 'A', 1), (2, 'B', 2), (3, 'C', 3), (4, 'D', 5)");
    EXPECT_EQ(m_db.SwapFavGroupSeq(2, 4), 0);
    EXPECT_EQ(Scalar("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE FAVGRP_ID = 2"), 5);
    EXPECT_EQ(Scalar("SELECT FAVGRP_Seq FROM FAVGRPInfo WHERE FAVGRP_ID = 4"), 2);
    // No row is left on the parking value 1000 once the swap ends.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo WHERE FAVGRP_Seq = 1000"), 0);
    // After the swap the seqs are 1→1, 4→2, 3→3 and 2→5.
    EXPECT_EQ(GroupOrder(), "1,4,3,2");

    // A group that does not exist: a failure, nothing changed, nothing said.
    EXPECT_LT(m_db.SwapFavGroupSeq(1, 9), 0);
    // A missing id fails in either argument position, and the order is unchanged.
    EXPECT_LT(m_db.SwapFavGroupSeq(9, 1), 0);
    EXPECT_EQ(GroupOrder(), "1,4,3,2");
    Sql("DROP TABLE FAVGRPInfo");
    // With the table gone the swap returns exactly -1 and, unlike AddToFavList below, writes no
    // diagnostic.
    EXPECT_EQ(m_db.SwapFavGroupSeq(1, 2), -1);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(FavouriteTest, EntriesTakeIdsAndOrderFromTheWholeTable)
{
    MakeChannels(3);
    Sql("INSERT INTO FAVGRPInfo VALUES (1, 'A', 1), (2, 'B', 2)");
    // The arguments are (channel, group). Entry ids are counted over the whole table, so these
    // three calls get ids 1, 2 and 3.
    EXPECT_EQ(m_db.AddToFavList(2, 1), 0);
    EXPECT_EQ(m_db.AddToFavList(3, 2), 0);
    EXPECT_EQ(m_db.AddToFavList(2, 2), 0);
    // Adding a duplicate returns 1 and adds nothing.
    EXPECT_EQ(m_db.AddToFavList(2, 1), 1);  // already there: nothing added
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), 3);
    EXPECT_EQ(m_db.FindFavListEntry(2, 1), 1);
    EXPECT_EQ(m_db.FindFavListEntry(3, 2), 2);
    EXPECT_EQ(m_db.FindFavListEntry(2, 2), 3);
    // FindFavListEntry returns the entry id, or 0 when the channel is not in that group.
    EXPECT_EQ(m_db.FindFavListEntry(1, 1), 0);

    OwnedList<FavListRecord> list;
    ASSERT_EQ(m_db.ListFavList(2, &list.p), 2);
    // Group 2 does not start at id or seq 1. Its first entry is id 2 with seq 2 for channel 3,
    // because numbering is shared across all groups.
    const FavListRecord first{2, 2, "Ch 3", 2, 3, 0};
    const FavListRecord second{2, 3, "Ch 2", 3, 2, 0};
    EXPECT_TRUE(list[0] == first);
    EXPECT_TRUE(list[1] == second);
    // Over the three stored rows, col6 sums to 3.
    EXPECT_EQ(Scalar("SELECT sum(col6) FROM FAVListInfo"), 3);
    FavListRecord* pNone = nullptr;
    // A group with no entries returns 0 and allocates nothing, so the pointer stays null.
    EXPECT_EQ(m_db.ListFavList(7, &pNone), 0);
    EXPECT_EQ(pNone, nullptr);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(FavouriteTest, RenamingAChannelRenamesAllItsEntries)
{
    MakeChannels(2);
    Sql("INSERT INTO FAVGRPInfo VALUES (1, 'A', 1), (2, 'B', 2)");
    ASSERT_EQ(m_db.AddToFavList(1, 1), 0);
    ASSERT_EQ(m_db.AddToFavList(1, 2), 0);
    ASSERT_EQ(m_db.AddToFavList(2, 2), 0);
    // Channel 1's name changes in both groups it belongs to. The apostrophe is stored literally.
    ASSERT_EQ(m_db.RenameFavListChannel(1, "O'Neil TV"), 0);
    EXPECT_EQ(TextOf("SELECT group_concat(Name, '|') FROM FAVListInfo ORDER BY favlist_seq"),
              "O'Neil TV|O'Neil TV|Ch 2");
}

TEST_F(FavouriteTest, EntriesAreDeletedAndReorderedById)
{
    MakeChannels(3);
    // Hand-written rows with ids 300–302 and seqs 4, 9 and 5 show that swapping and deleting go by
    // FAVList_ID and not by position.
    Sql("INSERT INTO FAVListInfo VALUES (1, 300, 'Ch 1', 4, 1, 0, 1), (1, 301, 'Ch 2', 9, 2, 0, "
        "1), "
        "(2, 302, 'Ch 1', 5, 1, 0, 1)");
    // The two entries exchange seqs: 300 gets 9 and 301 gets 4, so 301 now lists first.
    ASSERT_EQ(m_db.SwapFavListSeq(300, 301), 0);
    OwnedList<FavListRecord> list;
    ASSERT_EQ(m_db.ListFavList(1, &list.p), 2);
    EXPECT_EQ(list[0].FAVList_ID, 301);
    EXPECT_EQ(list[0].favlist_seq, 4);
    EXPECT_EQ(list[1].FAVList_ID, 300);
    EXPECT_EQ(list[1].favlist_seq, 9);
    // An unknown id fails and leaves entry 300 on seq 9.
    EXPECT_LT(m_db.SwapFavListSeq(300, 999), 0);
    EXPECT_EQ(Scalar("SELECT favlist_seq FROM FAVListInfo WHERE FAVList_ID = 300"), 9);

    ASSERT_EQ(m_db.DeleteFavListEntry(1, 300), 0);
    EXPECT_EQ(TextOf("SELECT group_concat(FAVList_ID) FROM FAVListInfo"), "301,302");
    // Entry 302 belongs to group 2. Deleting it under group 1 still returns 0 but removes nothing.
    ASSERT_EQ(m_db.DeleteFavListEntry(1, 302), 0);  // not in that group
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), 2);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(FavouriteTest, DeletingAGroupDeletesOnlyItsEntries)
{
    OpenSample(SampleTarget::Corvid200);
    ASSERT_GE(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 1 AND CH_ID = 1"), 1);
    long long nOthers = Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID <> 1");
    ASSERT_EQ(m_db.DeleteFavGroup(1), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo WHERE FAVGRP_ID = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 1"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID <> 1"), nOthers);
    // Only group 1's entries go. Channel 1's entry in group 2 survives.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = 2 AND CH_ID = 1"), 1);
}

TEST_F(FavouriteTest, FailuresFollowEachOperationsOwnConvention)
{
    MakeChannels(1);
    Sql("INSERT INTO FAVGRPInfo VALUES (1, 'A', 1)");
    Sql("DROP TABLE FAVListInfo");
    // With FAVListInfo dropped, the add returns -1 and logs SQLite code 1.
    EXPECT_EQ(m_db.AddToFavList(1, 1), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    // The lookup reports the SQLite code itself.
    EXPECT_EQ(m_db.FindFavListEntry(1, 1), 1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    FavListRecord* pList = nullptr;
    // Listing returns -1 and swapping a negative value. Neither writes a diagnostic.
    EXPECT_EQ(m_db.ListFavList(1, &pList), -1);
    EXPECT_LT(m_db.SwapFavListSeq(1, 2), 0);
    EXPECT_TRUE(Diagnostics().empty());
    // The group goes even though its entries cannot.
    EXPECT_EQ(m_db.DeleteFavGroup(1), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo"), 0);
}

class OptionTest : public DbTest {
protected:
    // Every field gets a non-default value, including 65535, -300, values near ±2^31 and text with
    // a quote and a percent sign. A round trip therefore exposes any loss of width, sign or
    // quoting.
    static OptionRecord MakeOptions(uint16_t nId)
    {
        OptionRecord opt{};
        opt.option_id = nId;
        opt.aspect_ratio = 2;
        opt.banner_timeout = 10;
        opt.col3 = 65535;
        opt.system_lock = 1;
        opt.channel_lock = 1;
        opt.maturity = 15;
        opt.hide_channel = 1;
        std::strcpy(opt.text8, "a'b%");
        opt.col9 = 9;
        opt.col10 = 10;
        opt.menu_language = 16;
        opt.audio_language = 12;
        opt.subtitle = 1;
        opt.col14 = -300;
        opt.col15 = 15;
        opt.col16 = 16;
        opt.subtitle_language = 3;
        opt.col18 = -2000000000;
        opt.col19 = 2000000000;
        opt.col20 = 20;
        opt.timeshift = 1;
        opt.col22 = 22;
        opt.banner_type = 1;
        opt.hdd_fan = 1;
        opt.timeshift_buffer = 120;
        return opt;
    }
};

TEST_F(OptionTest, SavedOptionsReadBackInBothVariants)
{
    for (SampleTarget target :
         {SampleTarget::Corvid200, SampleTarget::Veyra300, SampleTarget::Veyra400}) {
        SCOPED_TRACE(SampleTargetName(target));
        OpenSample(target);
        const OptionRecord opt = MakeOptions(1);
        ASSERT_EQ(m_db.SaveOptions(opt), 0);
        // The table keeps its two rows: the defaults with id 0 and the current options with id 1.
        // Row 1 is replaced in place.
        EXPECT_EQ(Scalar("SELECT count(*) FROM OptionInfo"), 2);  // replaced, not added
        OptionRecord back{};
        // GetOptions returns 1 when the row exists.
        ASSERT_EQ(m_db.GetOptions(&back, 1), 1);
        OptionRecord expected = opt;
        if (target != SampleTarget::Veyra400) {
            // In the narrow variant these two fields are not stored. back was zero-initialised, so
            // they read as 0.
            expected.hdd_fan = 0;  // not stored: the record keeps what it had
            expected.timeshift_buffer = 0;
        }
        EXPECT_TRUE(back == expected);
        EXPECT_EQ(TextOf("SELECT text8 FROM OptionInfo WHERE option_id = 1"), "a'b%");
    }
}

TEST_F(OptionTest, FieldsKeepTheirWidthWhenRead)
{
    OpenEmpty(SampleTarget::Veyra400);
    // These values are wider than the record's fields, to show that each field is narrowed on
    // read.
    Sql("UPDATE OptionInfo SET banner_timeout = 70000, col14 = 65535, col18 = 4294967295, text8 = "
        "'LONGER', "
        "timeshift_buffer = 65626 WHERE option_id = 1");
    OptionRecord opt{};
    ASSERT_EQ(m_db.GetOptions(&opt, 1), 1);
    // 70000 in a 16-bit field is 70000 − 65536 = 4464. Likewise 65535 in a signed 16-bit field
    // reads as -1, 4294967295 in a signed 32-bit field reads as -1, 'LONGER' is cut to four
    // characters, and 65626 becomes 90.
    EXPECT_EQ(opt.banner_timeout, 4464);
    EXPECT_EQ(opt.col14, -1);
    EXPECT_EQ(opt.col18, -1);
    EXPECT_STREQ(opt.text8, "LONG");
    EXPECT_EQ(opt.timeshift_buffer, 90);
    std::memset(&opt, 0x55, sizeof opt);
    // For a missing row the call returns 0 and zeroes the whole record, overwriting the 0x55 fill.
    EXPECT_EQ(m_db.GetOptions(&opt, 2), 0);
    const OptionRecord zero{};
    EXPECT_TRUE(opt == zero);
}

TEST_F(OptionTest, TargetDecidesTheOptionVariant)
{
    // A narrow table read for the wide target: the wide fields stay as they were.
    OpenSample(SampleTarget::Veyra300);
    // The variant follows g_nTarget, not the file, so a narrow Veyra300 file is now read as if it
    // were wide.
    g_nTarget = kTargetVeyra400;
    OptionRecord opt = MakeOptions(7);
    // option_id comes from the row, but hdd_fan and timeshift_buffer keep their MakeOptions(7)
    // values of 1 and 120.
    ASSERT_EQ(m_db.GetOptions(&opt, 1), 1);
    EXPECT_EQ(opt.option_id, 1);
    EXPECT_EQ(opt.hdd_fan, 1);
    EXPECT_EQ(opt.timeshift_buffer, 120);
    // ... and 26 values do not fit its 24 columns.
    std::string strBefore = TextOf("SELECT group_concat(aspect_ratio) FROM OptionInfo");
    // The save fails with -1, logs code 1 and leaves every row's aspect_ratio unchanged.
    EXPECT_EQ(m_db.SaveOptions(MakeOptions(1)), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    EXPECT_EQ(TextOf("SELECT group_concat(aspect_ratio) FROM OptionInfo"), strBefore);

    // A wide table written for a narrow target: 24 values do not fit either.
    OpenSample(SampleTarget::Veyra400);
    g_nTarget = kTargetCorvid200;
    EXPECT_EQ(m_db.SaveOptions(MakeOptions(1)), -1);
    ASSERT_EQ(m_db.GetOptions(&opt, 1), 1);
    EXPECT_EQ(opt.timeshift_buffer, 120);  // not read for this target
}

TEST_F(OptionTest, ResetCopiesTheDefaultsOverTheCurrentRow)
{
    OpenSample(SampleTarget::Veyra400);
    OptionRecord defaults{};
    // Row 0 holds the defaults and row 1 the current options.
    ASSERT_EQ(m_db.GetOptions(&defaults, 0), 1);
    OptionRecord current{};
    ASSERT_EQ(m_db.GetOptions(&current, 1), 1);
    OptionRecord sameId = current;
    // The ids are made equal so the comparison looks only at the option values.
    sameId.option_id = defaults.option_id;
    ASSERT_FALSE(sameId == defaults);  // the sample's current options differ from the defaults

    OptionRecord copy{};
    // Reset copies row 0 over row 1 and hands back the result with option_id 1.
    ASSERT_EQ(m_db.ResetOptions(&copy), 0);
    defaults.option_id = 1;
    EXPECT_TRUE(copy == defaults);
    ASSERT_EQ(m_db.GetOptions(&current, 1), 1);
    EXPECT_TRUE(current == defaults);
    // The output record is optional. Resetting again gives 0 with no diagnostic.
    EXPECT_EQ(m_db.ResetOptions(), 0);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(OptionTest, ResetWithoutDefaultsWritesNothing)
{
    OpenSample(SampleTarget::Corvid200);
    Sql("DELETE FROM OptionInfo WHERE option_id = 0");
    std::string strBefore = TextOf("SELECT group_concat(aspect_ratio || text8) FROM OptionInfo");
    OptionRecord opt = MakeOptions(5);
    // Without a defaults row the call still returns 0, leaves opt (id 5) and the table unchanged,
    // and logs code 0.
    EXPECT_EQ(m_db.ResetOptions(&opt), 0);
    EXPECT_EQ(opt.option_id, 5);
    EXPECT_EQ(TextOf("SELECT group_concat(aspect_ratio || text8) FROM OptionInfo"), strBefore);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 0\n"});

    Sql("DROP TABLE OptionInfo");
    EXPECT_EQ(m_db.ResetOptions(&opt), -1);
    // With the table gone it returns -1 and logs two lines, code 1 and then -1.
    EXPECT_EQ(Diagnostics(), (Lines{"sqlite3 error : 1\n", "sqlite3 error : -1\n"}));
}

}  // namespace
