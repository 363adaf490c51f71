// Satellites, transponders and LNB settings: listing, reading, writing,
// reordering, and the cascades of deleting a satellite or a transponder.

#include "db_fixture.h"

#include <cstring>

namespace {

// SatelliteTest fixture: it builds satellites, transponders and channels on an empty Corvid200
// database so each cascade's reach can be counted table by table.
class SatelliteTest : public DbTest {
protected:
    // Satellites 1..n with SAT_seq equal to their id, each with two
    // transponders (ids 2s-1 and 2s); channel c sits on transponder c.
    void MakeSatellites(int n)
    {
        OpenEmpty(SampleTarget::Corvid200);
        for (int s = 1; s <= n; ++s) {
            // The fifth value is SAT_seq, equal to the id. The sixth is ten times the id.
            Sql("INSERT INTO SATInfo VALUES (" + std::to_string(s) + ", 'Sat " + std::to_string(s) +
                "', 0, 0, " + std::to_string(s) + ", " + std::to_string(s * 10) + ", 0, 0)");
            for (int t = 2 * s - 1; t <= 2 * s; ++t) {
                // Satellite s owns transponders 2s−1 and 2s, so satellite 2 gets 3 and 4. The last
                // three columns are NULL.
                Sql("INSERT INTO NITInfo VALUES (" + std::to_string(t) + ", " + std::to_string(s) +
                    ", 27500, 11778000, 3, 1, 0, NULL, NULL, NULL)");
            }
        }
    }

    // Each channel gets matching rows in ChannelInfo, ScheduleInfo and ScrambleInfo, so a cascade
    // can be checked in all three tables.
    void AddChannel(int nId, int nTp, int nSat)
    {
        std::string strId = std::to_string(nId);
        Sql("INSERT INTO ChannelInfo VALUES (" + strId + ", " + strId + ", 'Ch " + strId + "', " +
            std::to_string(nTp) + ", 100, " + std::to_string(nSat) +
            ", 0, 0, 256, 257, 256, 100, 0, 0, 0, 0, 0, 0, " + strId + ", 1)");
        Sql("INSERT INTO ScheduleInfo (ch_id) VALUES (" + strId + ")");
        Sql("INSERT INTO ScrambleInfo VALUES (" + strId + ", 1280, 1800)");
    }

    static std::string SeqOrder()
    {
        return TextOf("SELECT group_concat(SAT_ID, ',') FROM (SELECT SAT_ID FROM SATInfo ORDER BY "
                      "SAT_seq)");
    }
};

TEST_F(SatelliteTest, ListGivesIdNamePositionAndSeqInSeqOrder)
{
    OpenSample(SampleTarget::Veyra400);
    // Subtracting from 100 reverses the seq order, so a list sorted by id would fail the ordering
    // check.
    Sql("UPDATE SATInfo SET SAT_seq = 100 - SAT_seq");
    OwnedList<SatRecord> list;
    ASSERT_EQ(m_db.ListSatellites(&list.p), 8);
    for (int i = 0; i < 8; ++i) {
        SatRecord full{};
        // Each listed name, position and seq must match what GetSatellite returns for the same id.
        ASSERT_EQ(m_db.GetSatellite(static_cast<uint16_t>(list[i].SAT_ID), &full), 1);
        EXPECT_STREQ(list[i].Name, full.Name);
        EXPECT_EQ(list[i].position, full.position);
        EXPECT_EQ(list[i].SAT_seq, full.SAT_seq);
        if (i > 0) {
            EXPECT_LT(list[i - 1].SAT_seq, list[i].SAT_seq);
        }
    }
}

TEST_F(SatelliteTest, EditedSatelliteKeepsItsIdAndPlace)
{
    OpenSample(SampleTarget::Corvid200);
    std::string strOrder = SeqOrder();
    SatRecord sat{};
    ASSERT_EQ(m_db.GetSatellite(3, &sat), 1);
    std::strcpy(sat.Name, "Renamed");
    sat.SAT_ID = 99;  // the record's own id is not written
    sat.position = -300;
    ASSERT_EQ(m_db.UpdateSatellite(3, sat), 0);
    SatRecord back{};
    ASSERT_EQ(m_db.GetSatellite(3, &back), 1);
    EXPECT_EQ(back.SAT_ID, 3);
    EXPECT_STREQ(back.Name, "Renamed");
    EXPECT_EQ(back.position, -300);
    EXPECT_EQ(back.position_org, sat.position_org);
    // Editing does not move the satellite: the seq order is unchanged.
    EXPECT_EQ(SeqOrder(), strOrder);
    EXPECT_EQ(m_db.GetSatellite(99, &back), 0);
    // A miss returns 0 and clears the record.
    EXPECT_EQ(back.SAT_ID, 0);
    EXPECT_STREQ(back.Name, "");
}

TEST_F(SatelliteTest, NewSatelliteGoesToTheEnd)
{
    MakeSatellites(3);
    // With satellite 2 on seq 7, the next id is the largest id plus one (4) and the next seq is
    // the largest seq plus one (8).
    Sql("UPDATE SATInfo SET SAT_seq = 7 WHERE SAT_ID = 2");
    EXPECT_EQ(m_db.NextSatelliteId(), 4);
    EXPECT_EQ(m_db.NextSatelliteSeq(), 8);
    SatRecord sat{};
    sat.SAT_ID = m_db.NextSatelliteId();
    sat.SAT_seq = m_db.NextSatelliteSeq();
    std::strcpy(sat.Name, "New");
    sat.position = 1800;
    sat.position_org = 1800;
    sat.added = 1;
    ASSERT_EQ(m_db.InsertSatellite(sat), 0);
    // The new satellite's seq 8 sorts after satellite 2's seq 7.
    EXPECT_EQ(SeqOrder(), "1,3,2,4");
    SatRecord back{};
    ASSERT_EQ(m_db.GetSatellite(static_cast<uint16_t>(m_db.NextSatelliteId() - 1), &back), 1);
    EXPECT_TRUE(back == sat);

    Sql("DELETE FROM SATInfo");
    // On an empty table both values start at 1.
    EXPECT_EQ(m_db.NextSatelliteId(), 1);
    EXPECT_EQ(m_db.NextSatelliteSeq(), 1);
}

TEST_F(SatelliteTest, SwapExchangesExactlyTwoPlaces)
{
    MakeSatellites(6);
    // Only satellites 3 and 5 exchange places, and none is left on the parking value 2000.
    EXPECT_EQ(m_db.SwapSatelliteSeq(3, 5), 0);
    EXPECT_EQ(SeqOrder(), "1,2,5,4,3,6");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo WHERE SAT_seq = 2000"), 0);
    // Swapping a satellite with itself returns 0 and changes nothing.
    EXPECT_EQ(m_db.SwapSatelliteSeq(4, 4), 0);
    EXPECT_EQ(SeqOrder(), "1,2,5,4,3,6");
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(SatelliteTest, FailingSwapReportsItsCode)
{
    MakeSatellites(3);
    // The trigger aborts any update that sets seq 1. Here that is the step that moves satellite 2
    // into satellite 1's old place.
    Sql("CREATE TRIGGER no_park BEFORE UPDATE ON SATInfo WHEN new.SAT_seq = 1 BEGIN SELECT "
        "RAISE(ABORT, 'no'); END");
    // -19 is the negated code of the aborted update.
    EXPECT_EQ(m_db.SwapSatelliteSeq(1, 2), -19);
    // Stopped after the first step; the batch's owner rolls it back.
    EXPECT_EQ(Scalar("SELECT SAT_seq FROM SATInfo WHERE SAT_ID = 1"), 2000);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(SatelliteTest, DeletingASatelliteRemovesEverythingThatBelongsToIt)
{
    MakeSatellites(2);
    // Channels 1–3 sit on satellite 1's transponders 1 and 2. Channel 4 sits on satellite 2.
    AddChannel(1, 1, 1);
    AddChannel(2, 2, 1);
    AddChannel(3, 2, 1);
    AddChannel(4, 3, 2);
    Sql("INSERT INTO LNBInfo VALUES (0, 0, 1, 9750, 10600, 2, 0, 1, 0, 2, 1)");
    Sql("INSERT INTO LNBInfo VALUES (0, 0, 2, 9750, 10600, 2, 0, 2, 0, 2, 3)");
    Sql("INSERT INTO FAVGRPInfo VALUES (1, 'News', 1), (2, 'Sport', 2)");
    Sql("INSERT INTO FAVListInfo VALUES (1, 1, 'Ch 1', 1, 1, 0, 1), (2, 2, 'Ch 1', 2, 1, 0, 1), "
        "(2, 3, 'Ch 4', 3, 4, 0, 1)");

    // The cascade removes satellite 1, its transponders 1 and 2, its LNB row, its channels, and
    // their schedule, scramble and favourite rows. Channel 1 is removed from both groups.
    ASSERT_EQ(m_db.DeleteSatellite(1), 0);
    // The deletion opens and closes its own transaction.
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(TextOf("SELECT group_concat(SAT_ID) FROM SATInfo"), "2");
    EXPECT_EQ(TextOf("SELECT group_concat(NIT_ID) FROM NITInfo"), "3,4");
    EXPECT_EQ(TextOf("SELECT group_concat(SAT_ID) FROM LNBInfo"), "2");
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ChannelInfo"), "4");
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ScheduleInfo"), "4");
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ScrambleInfo"), "4");
    EXPECT_EQ(TextOf("SELECT group_concat(CH_ID) FROM FAVListInfo"), "4");
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(SatelliteTest, FailedSatelliteDeletionLeavesNothingHalfDone)
{
    struct Case {
        const char* pszName;
        const char* pszBreak;
        int nResult;
    };
    // Each case breaks one step. -1 is a general error, and -19 a deletion refused by a trigger.
    const Case cases[] = {
            // A step of the satellite's own cascade fails.
            {"lnb table missing", "DROP TABLE LNBInfo", -1},
            // A channel of the satellite cannot be deleted.
            {"scrambling table missing", "DROP TABLE ScrambleInfo", -1},
            {"channel deletion refused",
             "CREATE TRIGGER keep BEFORE DELETE ON ChannelInfo WHEN old.ch_id = 2 BEGIN SELECT "
             "RAISE(ABORT, 'no'); END",
             -19},
            // The satellite's channels cannot be looked up.
            {"channel table damaged",
             "DROP TABLE ChannelInfo; CREATE TABLE ChannelInfo (ch_id INTEGER)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        MakeSatellites(2);
        AddChannel(1, 1, 1);
        AddChannel(2, 2, 1);
        Sql("INSERT INTO LNBInfo VALUES (0, 0, 1, 9750, 10600, 2, 0, 1, 0, 2, 1)");
        Sql(c.pszBreak);
        long long nChannels = Scalar("SELECT count(*) FROM ChannelInfo");
        // This drains the setup's diagnostics so only the deletion's own lines are checked.
        Diagnostics();
        EXPECT_EQ(m_db.DeleteSatellite(1), c.nResult);
        EXPECT_FALSE(InTransaction());
        // The deletion is all or nothing: counts of satellites, transponders and channels are
        // unchanged.
        EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), 2);
        EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo"), 4);
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), nChannels);
        Lines lines = Diagnostics();
        ASSERT_FALSE(lines.empty());
        // The first line carries the positive code, for example "sqlite3 error : 19" for a result
        // of -19.
        EXPECT_EQ(lines[0], "sqlite3 error : " + std::to_string(-c.nResult) + "\n");
    }
}

// The satellite screen deletes inside its own batches: the cascades join the
// batch instead of failing on a nested BEGIN.
TEST_F(SatelliteTest, CascadesInsideABatchCommitAndRollBackWithIt)
{
    // The same batch runs twice, once committed and once rolled back.
    for (bool bCommit : {true, false}) {
        SCOPED_TRACE(bCommit ? "batch committed" : "batch rolled back");
        MakeSatellites(2);
        AddChannel(1, 1, 1);
        AddChannel(2, 3, 2);
        AddChannel(3, 4, 2);
        Sql("INSERT INTO LNBInfo VALUES (0, 0, 1, 9750, 10600, 2, 0, 1, 0, 2, 1)");
        SatRecord sat{};
        sat.SAT_ID = 3;
        sat.SAT_seq = 3;
        std::strcpy(sat.Name, "Sat 3");
        // RunTransaction returns the lambda's result and commits only when that result is true.
        const bool bDone = m_db.RunTransaction([&] {
            EXPECT_EQ(m_db.InsertSatellite(sat), 0);
            EXPECT_EQ(m_db.DeleteSatellite(1), 0);
            // Transponder 3 takes channel 2 with it. Channel 1 already went with satellite 1,
            // leaving only channel 3 on transponder 4.
            EXPECT_EQ(m_db.DeleteTp(3), 0);
            EXPECT_TRUE(InTransaction());  // the batch is still open
            return bCommit;
        });
        EXPECT_EQ(bDone, bCommit);
        EXPECT_FALSE(InTransaction());
        EXPECT_TRUE(Diagnostics().empty());
        if (bCommit) {
            EXPECT_EQ(SeqOrder(), "2,3");
            EXPECT_EQ(TextOf("SELECT group_concat(NIT_ID) FROM NITInfo"), "4");
            EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ChannelInfo"), "3");
            EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ScrambleInfo"), "3");
            EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo"), 0);
        } else {
            // Rolling back restores the cascades too, not just the insert.
            EXPECT_EQ(SeqOrder(), "1,2");
            EXPECT_EQ(TextOf("SELECT group_concat(NIT_ID) FROM NITInfo"), "1,2,3,4");
            EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ChannelInfo"), "1,2,3");
            EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ScrambleInfo"), "1,2,3");
            EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo"), 1);
        }
    }
}

// A cascade that fails inside a batch undoes its own steps only; the batch
// decides about the rest.
TEST_F(SatelliteTest, FailedCascadeInsideABatchUndoesOnlyItself)
{
    MakeSatellites(2);
    AddChannel(1, 1, 1);
    // This trigger refuses every channel deletion, so both cascades below fail.
    Sql("CREATE TRIGGER keep BEFORE DELETE ON ChannelInfo BEGIN SELECT RAISE(ABORT, 'no'); END");
    Diagnostics();
    // The test opens the batch, and its own work is to replace the LNB rows.
    ASSERT_EQ(m_db.BeginTransaction(), 0);
    ASSERT_EQ(m_db.DeleteAllLnbs(), 0);
    Sql("INSERT INTO LNBInfo VALUES (1, 0, 2, 9750, 10600, 2, 0, 1, 0, 2, 1)");
    EXPECT_EQ(m_db.DeleteSatellite(1), -19);
    // Transponder 1 also carries channel 1. Its cascade fails and reports -1 rather than the
    // trigger's code.
    EXPECT_EQ(m_db.DeleteTp(1), -1);
    EXPECT_TRUE(InTransaction());
    EXPECT_EQ(SeqOrder(), "1,2");
    EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo"), 4);
    // Both cascades rolled back their own steps while the batch stayed open with its LNB row.
    EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo"), 1);  // the batch's own work stays
    ASSERT_EQ(m_db.CommitTransaction(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo"), 1);
}

using TransponderTest = SatelliteTest;

TEST_F(TransponderTest, ListComesInTableOrderWithNullsAsZero)
{
    MakeSatellites(2);
    // Transponder 9 was inserted after 1 and 2 and lists last, because the list follows table
    // order, not id.
    Sql("INSERT INTO NITInfo VALUES (9, 1, 22000, 12551500, 5, 0, 2, 1077, 1, 3)");
    OwnedList<TpRecord> list;
    ASSERT_EQ(m_db.ListTps(1, &list.p), 3);
    EXPECT_EQ(list[0].NIT_ID, 1);
    EXPECT_EQ(list[1].NIT_ID, 2);
    // NULL columns read as 0.
    EXPECT_EQ(list[0].ts_id, 0);
    EXPECT_EQ(list[0].network_id, 0);
    EXPECT_EQ(list[0].package_id, 0);
    const TpRecord expected{9, 1, 22000, 12551500, 5, 0, 2, 1077, 1, 3};
    EXPECT_TRUE(list[2] == expected);
    TpRecord* pNone = nullptr;
    // A satellite with no transponders returns 0 and leaves the pointer null.
    EXPECT_EQ(m_db.ListTps(5, &pNone), 0);
    EXPECT_EQ(pNone, nullptr);
}

TEST_F(TransponderTest, InsertAssignsTheNextIdAndUpdateKeepsIt)
{
    OpenEmpty(SampleTarget::Veyra300);
    TpRecord tp{0, 4, 27500, 11778000, 3, 1, 0, 1051, 1, 0};
    // InsertTp assigns the next id (1) and writes it into the record. NextTpId then gives 2.
    ASSERT_EQ(m_db.InsertTp(&tp), 0);
    EXPECT_EQ(tp.NIT_ID, 1);
    EXPECT_EQ(m_db.NextTpId(), 2);
    tp.frequency = 11778999;
    tp.NIT_ID = 55;
    // UpdateTp keys on its first argument. The record's 55 is not stored.
    ASSERT_EQ(m_db.UpdateTp(1, tp), 0);
    TpRecord back{};
    ASSERT_EQ(m_db.GetTp(1, &back), 1);
    tp.NIT_ID = 1;
    EXPECT_TRUE(back == tp);
    // A miss returns 0 and clears the record.
    EXPECT_EQ(m_db.GetTp(2, &back), 0);
    EXPECT_EQ(back.frequency, 0);
}

TEST_F(TransponderTest, FailuresUseTheirOwnDiagnosticTexts)
{
    OpenEmpty(SampleTarget::Veyra300);
    Sql("CREATE TRIGGER no_tp BEFORE INSERT ON NITInfo BEGIN SELECT RAISE(ABORT, 'no'); END");
    TpRecord tp{};
    EXPECT_EQ(m_db.InsertTp(&tp), -19);
    EXPECT_EQ(tp.NIT_ID, 1);  // keeps the id it was given
    // The refused insert keeps its assigned id. Each failure has its own diagnostic format: "(19)"
    // here, and "error:" for the update below.
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error (19)\n"});

    // A one-column NITInfo makes the update fail with code 1.
    Sql("DROP TABLE NITInfo; CREATE TABLE NITInfo (NIT_ID INTEGER)");
    EXPECT_EQ(m_db.UpdateTp(1, tp), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error: 1\n"});
    Sql("DROP TABLE NITInfo");
    EXPECT_EQ(m_db.InsertTp(&tp), -1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
}

TEST_F(TransponderTest, TuningReadFillsThreeFieldsOrZeroesTheRecord)
{
    MakeSatellites(1);
    TpRecord tp{};
    // The 0x22 fill shows which fields the tuning read leaves untouched.
    std::memset(&tp, 0x22, sizeof tp);
    // The call returns 0 both when it finds the row and when it does not, and fills only symbol
    // rate, frequency and polarisation.
    EXPECT_EQ(m_db.GetTpTuning(2, &tp), 0);
    EXPECT_EQ(tp.symbol_rate, 27500);
    EXPECT_EQ(tp.frequency, 11778000);
    EXPECT_EQ(tp.pol, 1);
    EXPECT_EQ(tp.NIT_ID, 0x22222222);
    EXPECT_EQ(tp.fec, 0x22222222);
    // For a missing transponder it zeroes the whole record.
    EXPECT_EQ(m_db.GetTpTuning(77, &tp), 0);
    const TpRecord zero{};
    EXPECT_TRUE(tp == zero);
}

TEST_F(TransponderTest, DeletingATransponderRemovesItsChannelsButNotLnbRows)
{
    MakeSatellites(1);
    AddChannel(1, 1, 1);
    AddChannel(2, 2, 1);
    AddChannel(3, 2, 1);
    // This LNB row refers to transponder 2 through its last value, tp_nit_id.
    Sql("INSERT INTO LNBInfo VALUES (0, 0, 1, 9750, 10600, 2, 0, 1, 0, 2, 2)");
    Sql("INSERT INTO FAVListInfo VALUES (1, 1, 'Ch 2', 1, 2, 0, 1)");
    // Channels 2 and 3, their schedule rows and channel 2's favourite entry go. The LNB row still
    // points to 2.
    ASSERT_EQ(m_db.DeleteTp(2), 0);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(TextOf("SELECT group_concat(NIT_ID) FROM NITInfo"), "1");
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ChannelInfo"), "1");
    EXPECT_EQ(TextOf("SELECT group_concat(ch_id) FROM ScheduleInfo"), "1");
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"), 0);
    EXPECT_EQ(Scalar("SELECT tp_nit_id FROM LNBInfo"), 2);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(TransponderTest, FailedTransponderDeletionIsRolledBack)
{
    MakeSatellites(1);
    AddChannel(1, 2, 1);
    AddChannel(2, 2, 1);
    // Deleting channel 2's schedule row is refused, so channel 2 cannot be deleted.
    Sql("CREATE TRIGGER keep BEFORE DELETE ON ScheduleInfo WHEN old.ch_id = 2 BEGIN SELECT "
        "RAISE(ABORT, 'no'); END");
    // Transponder 2 and both channels are restored.
    EXPECT_EQ(m_db.DeleteTp(2), -1);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo WHERE NIT_ID = 2"), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 2);
    // Only the failing channel deletion speaks.
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 19\n"});

    Sql("DROP TABLE ChannelInfo");
    // With ChannelInfo gone, the deletion fails silently and the transponder stays.
    EXPECT_EQ(m_db.DeleteTp(2), -1);
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo WHERE NIT_ID = 2"), 1);
    EXPECT_TRUE(Diagnostics().empty());
}

using LnbTest = DbTest;

TEST_F(LnbTest, TableIsRewrittenAsAWhole)
{
    OpenSample(SampleTarget::Veyra400);
    OwnedList<LnbRecord> tuner1;
    OwnedList<LnbRecord> tuner2;
    // The sample has four LNB slots for each tuner, 0 and 1.
    ASSERT_EQ(m_db.ListLnbs(0, &tuner1.p), 4);
    ASSERT_EQ(m_db.ListLnbs(1, &tuner2.p), 4);
    EXPECT_EQ(tuner1[0].lo_freq, 9750);
    EXPECT_EQ(tuner1[0].lo_freq_high, 10600);
    EXPECT_EQ(tuner1[0].valid, 1);
    EXPECT_EQ(tuner2[0].Tuner_ID, 1);

    // The table is rewritten by clearing it and then inserting each slot.
    ASSERT_EQ(m_db.DeleteAllLnbs(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo"), 0);
    // SAT_ID 65535 and tp_nit_id 40000 read back as unsigned values. valid is not stored, yet
    // ListLnbs returns the slot equal to this record, valid included.
    const LnbRecord slot{1, 1, 65535, 5150, 5150, 0, 1, 6, 4, 2, 40000, 1};
    ASSERT_EQ(m_db.InsertLnb(slot), 0);
    // Stored unsigned, and the valid flag is not a column.
    EXPECT_EQ(TextOf("SELECT SAT_ID || ',' || tp_nit_id || ',' || diseqc10 FROM LNBInfo"),
              "65535,40000,6");
    OwnedList<LnbRecord> back;
    ASSERT_EQ(m_db.ListLnbs(1, &back.p), 1);
    EXPECT_TRUE(back[0] == slot);
    LnbRecord* pNone = nullptr;
    // Tuner 0 now has no slots, so the call returns 0 and the pointer stays null.
    EXPECT_EQ(m_db.ListLnbs(0, &pNone), 0);
    EXPECT_EQ(pNone, nullptr);
}

}  // namespace
