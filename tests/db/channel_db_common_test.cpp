// What every operation of the statement layer shares: the revision check,
// transactions, return codes, diagnostics, list ownership, the decimal parse,
// name fields, and reading tables that are shorter than the records.

#include "db_fixture.h"

#include "db/db_transaction.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

using RevisionCheckTest = DbTest;

// Each of the three sample files is checked with every target active. Only the matching pair gives
// 0 and no diagnostic. Each of the six mismatches gives a nonzero result and two lines: the stored
// revision, then the expected one.
TEST_F(RevisionCheckTest, EachTargetAcceptsOnlyItsOwnSampleDatabase)
{
    const SampleTarget targets[] = {SampleTarget::Corvid200, SampleTarget::Veyra300,
                                    SampleTarget::Veyra400};
    for (SampleTarget fileTarget : targets) {
        OpenSample(fileTarget);
        for (SampleTarget activeTarget : targets) {
            SCOPED_TRACE(std::string(SampleTargetName(fileTarget)) + " file, " +
                         SampleTargetName(activeTarget) + " active");
            SelectTarget(activeTarget);
            int nResult = m_db.ReadSchemaRevision();
            Lines lines = Diagnostics();
            if (fileTarget == activeTarget) {
                EXPECT_EQ(nResult, 0);
                EXPECT_TRUE(lines.empty());
            } else {
                EXPECT_NE(nResult, 0);
                EXPECT_EQ(lines, (Lines{std::string("\"") + SampleTargetRevision(fileTarget) +
                                                "\" is not mine.\n",
                                        std::string("expecting \"") +
                                                SampleTargetRevision(activeTarget) + "\".\n"}));
            }
        }
    }
}

TEST_F(RevisionCheckTest, MismatchSignFollowsByteOrder)
{
    OpenEmpty(SampleTarget::Veyra300);          // stores "$Revision: 1.7 $"
    g_pszExpectedRevision = kRevisionVeyra400;  // "$Revision: 1.10 $": '7' sorts after '1'
    // Stored "1.7" against expected "1.10": the first differing bytes are '7' and '1', so stored
    // is greater and the result is positive.
    EXPECT_GT(m_db.ReadSchemaRevision(), 0);
    g_pszExpectedRevision = "$Revision: 1.8 $";
    // Against "1.8", '7' is less than '8', so the result is negative.
    EXPECT_LT(m_db.ReadSchemaRevision(), 0);
    // The comparison is case-sensitive.
    g_pszExpectedRevision = "$revision: 1.7 $";
    EXPECT_NE(m_db.ReadSchemaRevision(), 0);
}

// An options table that cannot give a single revision makes ReadSchemaRevision return exactly 1,
// kept apart from a mismatch's sign. The one diagnostic line names the failure.
TEST_F(RevisionCheckTest, UnreadableRevisionsGiveOneWithTheirDiagnostic)
{
    struct Case {
        const char* pszName;
        const char* pszSetup;
        const char* pszDiagnostic;
    };
    // The two-row case rebuilds options as plain name/value columns, so a second schema_revision
    // row can sit next to the first.
    const Case cases[] = {
            {"no revision row", "DELETE FROM options WHERE name = 'schema_revision'",
             "unexpected row., col. number.(0,0)\n"},
            {"two revision rows",
             "CREATE TABLE o2 AS SELECT * FROM options; DROP TABLE options; CREATE TABLE options "
             "(name TEXT, value TEXT);"
             "INSERT INTO options SELECT * FROM o2; INSERT INTO options VALUES ('schema_revision', "
             "'$Revision: 1.10 $')",
             "unexpected row., col. number.(2,1)\n"},
            {"no options table", "DROP TABLE options", "sqlite3 error : 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenEmpty(SampleTarget::Veyra400);
        Sql(c.pszSetup);
        // Drops any lines the setup SQL produced, so only the read's diagnostic is compared.
        Diagnostics();
        EXPECT_EQ(m_db.ReadSchemaRevision(), 1);
        EXPECT_EQ(Diagnostics(), Lines{c.pszDiagnostic});
    }
}

TEST_F(RevisionCheckTest, NullOrOverlongRevisionIsAMismatchNotACrash)
{
    OpenEmpty(SampleTarget::Veyra400);
    Sql("UPDATE options SET value = NULL WHERE name = 'schema_revision'");
    // A NULL value reads as empty text, which sorts below any revision, so the result is negative
    // and the diagnostic quotes "".
    EXPECT_LT(m_db.ReadSchemaRevision(), 0);
    EXPECT_EQ(Diagnostics(), (Lines{"\"\" is not mine.\n", "expecting \"$Revision: 1.10 $\".\n"}));

    std::string strLong(400, 'x');
    Sql("UPDATE options SET value = '" + strLong + "' WHERE name = 'schema_revision'");
    // 'x' sorts after '$', so 400 x's compare greater than the expected revision.
    EXPECT_GT(m_db.ReadSchemaRevision(), 0);
    Lines lines = Diagnostics();
    ASSERT_EQ(lines.size(), 2u);
    // The first diagnostic line, an opening quote plus 400 x's, is cut to kDbDiagnosticLineMax
    // characters and loses its newline.
    EXPECT_EQ(lines[0].size(), kDbDiagnosticLineMax);
    EXPECT_EQ(lines[0], ("\"" + strLong).substr(0, kDbDiagnosticLineMax));
}

// A plain text file gives SQLite code 26. The revision read reports it as 1 with its diagnostic,
// and the data calls return -26 without touching the list pointer.
TEST_F(RevisionCheckTest, FileThatIsNotADatabaseFailsCleanly)
{
    std::string strPath = PathOf("notes.dat");
    {
        std::ofstream out(strPath);
        for (int i = 0; i < 200; ++i) {
            out << "This is a text file, not a channel database.\n";
        }
    }
    OpenPath(strPath);
    SelectTarget(SampleTarget::Veyra400);
    EXPECT_EQ(m_db.ReadSchemaRevision(), 1);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 26\n"});
    ChannelRecord* pList = nullptr;
    EXPECT_EQ(m_db.ListChannels(&pList), -26);
    EXPECT_EQ(pList, nullptr);
    ChannelRecord rec;
    EXPECT_EQ(m_db.GetChannel(1, &rec), -26);
    EXPECT_EQ(m_db.NextChannelId(), -26);
}

using TransactionTest = DbTest;

TEST_F(TransactionTest, CommitKeepsAndRollbackDropsTheBatch)
{
    OpenEmpty(SampleTarget::Corvid200);
    SatRecord sat{};
    sat.SAT_ID = 1;
    std::strcpy(sat.Name, "Astra 19.2E");
    ASSERT_EQ(m_db.BeginTransaction(), 0);
    EXPECT_TRUE(InTransaction());
    ASSERT_EQ(m_db.InsertSatellite(sat), 0);
    ASSERT_EQ(m_db.CommitTransaction(), 0);
    EXPECT_FALSE(InTransaction());

    ASSERT_EQ(m_db.BeginTransaction(), 0);
    sat.SAT_ID = 2;
    ASSERT_EQ(m_db.InsertSatellite(sat), 0);
    ASSERT_EQ(m_db.RollbackTransaction(), 0);
    EXPECT_FALSE(InTransaction());
    // Only id 1 is left, so SAT_ID 2 went with the rollback.
    EXPECT_EQ(Scalar("SELECT group_concat(SAT_ID) FROM SATInfo"), 1);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(TransactionTest, RunTransactionKeepsAWholeBatchOrNothing)
{
    OpenEmpty(SampleTarget::Corvid200);
    SatRecord sat{};
    std::strcpy(sat.Name, "Astra 19.2E");
    auto insert = [&](int nId) {
        sat.SAT_ID = nId;
        return m_db.InsertSatellite(sat) == 0;
    };

    EXPECT_TRUE(m_db.RunTransaction([&] { return insert(1) && insert(2); }));
    // A failing step (a duplicate key) takes the steps before it along.
    Sql("CREATE UNIQUE INDEX sat_key ON SATInfo(SAT_ID)");
    // insert(3) succeeds, then insert(1) hits the unique index, so id 3 is undone as well and the
    // count stays 2.
    EXPECT_FALSE(m_db.RunTransaction([&] { return insert(3) && insert(1); }));
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), 2);

    // Inside the caller's own transaction the batch runs as a part of it: a
    // failing batch takes back its own steps only, and the caller's
    // transaction stays open for the caller to end.
    ASSERT_EQ(m_db.BeginTransaction(), 0);
    ASSERT_TRUE(insert(3));
    // The failing batch takes back id 4 only. Id 3 from before it and id 5 from the next batch
    // stay until the caller's rollback drops both, leaving 1,2.
    EXPECT_FALSE(m_db.RunTransaction([&] { return insert(4) && insert(1); }));
    EXPECT_TRUE(m_db.RunTransaction([&] { return insert(5); }));
    EXPECT_TRUE(InTransaction());
    EXPECT_EQ(TextOf("SELECT group_concat(SAT_ID) FROM SATInfo"), "1,2,3,5");
    EXPECT_EQ(m_db.RollbackTransaction(), 0);
    EXPECT_EQ(TextOf("SELECT group_concat(SAT_ID) FROM SATInfo"), "1,2");
}

// The transaction statements a scope writes, seen from the connection.
class TransactionScopeTest : public DbTest {
protected:
    // Attaches a statement trace to the fixture's connection. Written detaches it, so statements
    // run after that are not recorded.
    void StartTrace()
    {
        m_written.clear();
        sqlite3_trace_v2(g_db, SQLITE_TRACE_STMT, &TransactionScopeTest::OnStatement, this);
    }

    Lines Written()
    {
        sqlite3_trace_v2(g_db, 0, nullptr, nullptr);
        return m_written;
    }

private:
    // SQLITE_TRACE_STMT passes the statement's SQL text as the last argument. The rfind at
    // position 0 is a prefix test, so "ROLLBACK TO velmora" is kept under ROLLBACK. No text starts
    // with two of the words, so each statement is recorded once.
    static int OnStatement(unsigned, void* pContext, void*, void* pText)
    {
        static const char* const kControl[] = {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT",
                                               "RELEASE"};
        std::string strSql = static_cast<const char*>(pText);
        for (const char* pszWord : kControl) {
            if (strSql.rfind(pszWord, 0) == 0) {
                static_cast<TransactionScopeTest*>(pContext)->m_written.push_back(strSql);
            }
        }
        return 0;
    }

    Lines m_written;
};

TEST_F(TransactionScopeTest, OuterScopesBeginAndInnerScopesUseSavepoints)
{
    OpenSample(SampleTarget::Veyra400);
    StartTrace();
    {
        CDbTransaction outer;
        EXPECT_EQ(outer.Result(), 0);
        EXPECT_FALSE(outer.IsNested());
        {
            CDbTransaction kept;
            EXPECT_TRUE(kept.IsNested());
            EXPECT_EQ(m_db.DeleteChannel(1), 0);
            EXPECT_EQ(kept.Commit(), 0);
        }
        {
            CDbTransaction dropped;  // left early: undone
            EXPECT_EQ(m_db.DeleteChannel(2), 0);
        }
        EXPECT_EQ(outer.Commit(), 0);
    }
    // The outermost scope writes BEGIN and each nested scope a savepoint. The dropped scope rolls
    // back to its savepoint and then releases it, since ROLLBACK TO leaves the savepoint open.
    EXPECT_EQ(Written(),
              (Lines{"BEGIN", "SAVEPOINT velmora", "RELEASE velmora", "SAVEPOINT velmora",
                     "ROLLBACK TO velmora", "RELEASE velmora", "COMMIT"}));
    // Channel 1's delete was kept and channel 2's undone, so one row is left and it is channel 2.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id IN (1, 2)"), 1);
    EXPECT_EQ(Scalar("SELECT ch_id FROM ChannelInfo WHERE ch_id IN (1, 2)"), 2);

    // On their own the cascades still write BEGIN ... COMMIT.
    StartTrace();
    EXPECT_EQ(m_db.DeleteSatellite(1), 0);
    EXPECT_EQ(m_db.DeleteTp(99), 0);
    // Each cascade called outside any scope opens and commits a transaction of its own.
    EXPECT_EQ(Written(), (Lines{"BEGIN", "COMMIT", "BEGIN", "COMMIT"}));
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(TransactionScopeTest, ScopeThatCannotOpenOrCommitLeavesNothingOpen)
{
    // No connection: nothing starts, nothing to commit.
    {
        CDbTransaction txn;
        // Without a connection both the scope's result and its commit are -SQLITE_MISUSE.
        EXPECT_EQ(txn.Result(), -SQLITE_MISUSE);
        EXPECT_EQ(txn.Commit(), -SQLITE_MISUSE);
    }

    // A COMMIT refused by a deferred constraint: the scope is rolled back.
    OpenEmpty(SampleTarget::Veyra400);
    Sql("PRAGMA foreign_keys = ON");
    Sql("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    // The deferred foreign key is checked only at COMMIT, so the orphan child insert succeeds and
    // the commit fails with 19, SQLITE_CONSTRAINT.
    Sql("CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    Diagnostics();
    {
        CDbTransaction txn;
        Sql("INSERT INTO child VALUES (7)");
        EXPECT_EQ(txn.Commit(), -19);
        EXPECT_EQ(txn.Result(), -19);
        EXPECT_FALSE(InTransaction());
    }
    // The refused commit rolled the scope back, so the child row is gone and the connection has no
    // open transaction.
    EXPECT_EQ(Scalar("SELECT count(*) FROM child"), 0);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 19\n"});

    // An explicit rollback ends the scope; a later commit keeps nothing.
    {
        CDbTransaction txn;
        Sql("INSERT INTO parent VALUES (1)");
        txn.Rollback();
        EXPECT_FALSE(InTransaction());
        // Once the scope is rolled back it is finished: Commit reports -SQLITE_ABORT and the
        // parent row stays gone.
        EXPECT_EQ(txn.Commit(), -SQLITE_ABORT);
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM parent"), 0);
}

TEST_F(TransactionTest, TransactionsDoNotNest)
{
    OpenEmpty(SampleTarget::Corvid200);
    ASSERT_EQ(m_db.BeginTransaction(), 0);
    // A second BEGIN fails with -SQLITE_ERROR and one diagnostic, but the first transaction stays
    // open and the next line commits it.
    EXPECT_EQ(m_db.BeginTransaction(), -SQLITE_ERROR);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 1\n"});
    EXPECT_EQ(m_db.CommitTransaction(), 0);
    // With no transaction open, both commit and rollback fail with -SQLITE_ERROR, one diagnostic
    // line each.
    EXPECT_EQ(m_db.CommitTransaction(), -SQLITE_ERROR);
    EXPECT_EQ(m_db.RollbackTransaction(), -SQLITE_ERROR);
    EXPECT_EQ(Diagnostics(), (Lines{"sqlite3 error : 1\n", "sqlite3 error : 1\n"}));
}

using ConventionTest = DbTest;

TEST_F(ConventionTest, ConstraintViolationReturnsMinus19WithItsDiagnostic)
{
    OpenSample(SampleTarget::Veyra400);
    SatRecord sat{};
    // GetSatellite returns the number of rows found. Inserting the same record again breaks the
    // key.
    ASSERT_EQ(m_db.GetSatellite(1, &sat), 1);
    EXPECT_EQ(m_db.InsertSatellite(sat), -19);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 19\n"});
    // Extended result codes on the connection change nothing.
    sqlite3_extended_result_codes(g_db, 1);
    // Even with extended codes switched on, the result and the diagnostic use the primary code 19.
    EXPECT_EQ(m_db.InsertSatellite(sat), -19);
    EXPECT_EQ(Diagnostics(), Lines{"sqlite3 error : 19\n"});
}

TEST_F(ConventionTest, EmptyListLeavesTheCallersPointerAlone)
{
    OpenEmpty(SampleTarget::Veyra400);
    SatRecord sentinel[1];
    SatRecord* pSats = sentinel;
    // With zero rows the call returns 0 and never writes the out pointer, so the stack sentinel is
    // still there and nothing must be freed.
    EXPECT_EQ(m_db.ListSatellites(&pSats), 0);
    EXPECT_EQ(pSats, sentinel);
    ChannelRecord* pChannels = nullptr;
    EXPECT_EQ(m_db.ListChannels(&pChannels), 0);
    EXPECT_EQ(pChannels, nullptr);
    FavGroupRecord* pGroups = nullptr;
    EXPECT_EQ(m_db.ListFavGroups(&pGroups), 0);
    EXPECT_EQ(pGroups, nullptr);
}

TEST_F(ConventionTest, ListsGrowPastTheFirstAllocation)
{
    SampleDbOptions options;
    options.channels = 1500;
    // 1500 channels are more than the first allocation holds, and ch_order running 1 to 1500 shows
    // that growing lost or reordered nothing.
    OpenSample(SampleTarget::Corvid200, options);
    OwnedList<ChannelRecord> list;
    ASSERT_EQ(m_db.ListChannels(&list.p), 1500);
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(list[i].ch_order, i + 1);
    }
}

TEST_F(ConventionTest, OutOfMemoryGivesMinus7AndNoArray)
{
    OpenSample(SampleTarget::Veyra400);
    // FailNextAllocation refuses one allocation of the named record type. The list call then
    // returns -7, SQLITE_NOMEM, and leaves the pointer null.
    FailNextAllocation<ChannelRecord> failChannels;
    ChannelRecord* pChannels = nullptr;
    EXPECT_EQ(m_db.ListChannels(&pChannels), -7);
    EXPECT_EQ(pChannels, nullptr);
    EXPECT_EQ(Diagnostics(), Lines{"no memory.\n"});

    // The favourite list stays silent, even about memory.
    FailNextAllocation<FavListRecord> failEntries;
    FavListRecord* pEntries = nullptr;
    EXPECT_EQ(m_db.ListFavList(1, &pEntries), -7);
    EXPECT_EQ(pEntries, nullptr);
    EXPECT_TRUE(Diagnostics().empty());

    // Only one allocation was refused.
    OwnedList<ChannelRecord> list;
    // The next listing of the sample's 200 channels succeeds.
    EXPECT_EQ(m_db.ListChannels(&list.p), 200);
}

TEST_F(ConventionTest, NoConnectionFailsInsteadOfCrashing)
{
    // The fixture has opened nothing, so the calls see no connection. The revision read reports
    // this as 1, like any unreadable revision.
    ASSERT_EQ(g_db, nullptr);
    ChannelRecord* pList = nullptr;
    EXPECT_EQ(m_db.ListChannels(&pList), -SQLITE_MISUSE);
    EXPECT_EQ(m_db.BeginTransaction(), -SQLITE_MISUSE);
    EXPECT_EQ(m_db.ReadSchemaRevision(), 1);
}

TEST_F(ConventionTest, MissingTableIsAFailureCode)
{
    OpenSample(SampleTarget::Veyra400);
    Sql("DROP TABLE ChannelInfo");
    Diagnostics();
    ChannelRecord* pList = nullptr;
    // With the table dropped, each of the three calls returns -1, SQLITE_ERROR, and writes one
    // diagnostic line.
    EXPECT_EQ(m_db.ListChannels(&pList), -1);
    EXPECT_EQ(pList, nullptr);
    EXPECT_EQ(m_db.NextChannelId(), -1);
    EXPECT_EQ(m_db.DeleteAllChannels(), -1);
    EXPECT_EQ(Diagnostics(), Lines(3, "sqlite3 error : 1\n"));
}

using ParseTest = DbTest;

// Cells that are not plain integers take the decimal parse: white space, a
// sign, digits up to the first non-digit.
TEST_F(ParseTest, NumericCellsAreParsedLikeDecimalText)
{
    struct Case {
        const char* pszCell;
        int32_t nExpected;
    };
    // Each cell becomes a NIT row's symbol rate and is read back through GetTp. "  42abc" stops at
    // 'a' and gives 42, and "- 3" gives 0 because a digit must follow the sign. 3.9 and -2.5
    // become 3 and -2. 4294967297 is 2^32 + 1, and only its low 32 bits, 1, are kept.
    const Case cases[] = {
            {"'42'", 42},
            {"'  42abc'", 42},
            {"'-7'", -7},
            {"'+5'", 5},
            {"' ' || char(9) || '-12 '", -12},
            {"'abc'", 0},
            {"''", 0},
            {"'- 3'", 0},
            {"NULL", 0},
            {"3.9", 3},
            {"-2.5", -2},
            {"1e3", 1000},
            {"1e20", 1},
            {"x'3132'", 12},
            {"4294967297", 1},
            {"'0012'", 12},
    };
    OpenEmpty(SampleTarget::Veyra400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCell);
        // Emptied each time, so GetTp(1) finds only this case's row.
        Sql("DELETE FROM NITInfo");
        Sql(std::string("INSERT INTO NITInfo VALUES (1, 1, ") + c.pszCell +
            ", 0, 0, 0, 0, 0, 0, 0)");
        TpRecord tp{};
        ASSERT_EQ(m_db.GetTp(1, &tp), 1);
        EXPECT_EQ(tp.symbol_rate, c.nExpected);
    }
}

TEST_F(ParseTest, NarrowFieldsKeepTheirWidth)
{
    OpenEmpty(SampleTarget::Veyra400);
    // A value wider than its field keeps only the field's low bits. Connection 257 in 8 bits reads
    // 1, SAT_ID 65537 in 16 bits reads 1, and lo_freq_high 70000 reads 70000 - 65536 = 4464.
    Sql("INSERT INTO LNBInfo VALUES (0, 257, 65537, 9750, 70000, 2, 0, 4, 0, 258, -1)");
    OwnedList<LnbRecord> lnbs;
    ASSERT_EQ(m_db.ListLnbs(0, &lnbs.p), 1);
    EXPECT_EQ(lnbs[0].connection, 1);
    EXPECT_EQ(lnbs[0].SAT_ID, 1);
    EXPECT_EQ(lnbs[0].lo_freq, 9750);
    EXPECT_EQ(lnbs[0].lo_freq_high, 4464);
    EXPECT_EQ(lnbs[0].tone22k, 2);
    EXPECT_EQ(lnbs[0].tp_nit_id, 65535);
    EXPECT_EQ(lnbs[0].valid, 1);

    // FAVGRP_ID 65538 reads 65538 - 65536 = 2, and the sequence 300 reads 300 - 256 = 44.
    Sql("INSERT INTO FAVGRPInfo VALUES (65538, 'News', 300)");
    OwnedList<FavGroupRecord> groups;
    ASSERT_EQ(m_db.ListFavGroups(&groups.p), 1);
    EXPECT_EQ(groups[0].FAVGRP_ID, 2);
    EXPECT_EQ(groups[0].FAVGRP_Seq, 44);

    Sql("INSERT INTO NITInfo VALUES (1, 1, 27500, 11778000, 3, 0, 0, 1000, 1, 0)");
    // In signed 16-bit fields 65535 reads as -1 and 32768 as -32768.
    Sql("INSERT INTO ChannelInfo VALUES (1, 1, 'ZDF', 1, 28006, 1, 0, 0, 110, 120, 110, 100, 0, "
        "65535, 32768, 0, 0, "
        "0, 1, 0)");
    ChannelRecord ch{};
    ASSERT_EQ(m_db.GetChannel(1, &ch), 1);
    EXPECT_EQ(ch.tuner_id, -1);
    EXPECT_EQ(ch.audio_mode, -32768);
}

using NameFieldTest = DbTest;

TEST_F(NameFieldTest, LongNamesAreCutAndStoredCutOnTheNextWrite)
{
    OpenEmpty(SampleTarget::Corvid200);
    Sql("INSERT INTO ChannelInfo VALUES (1, 1, 'Twenty Characters!!!', 1, 1, 1, 0, 0, 1, 2, 1, 3, "
        "0, 0, 0, 0, 0, 0, "
        "1, 0)");
    ChannelRecord ch;
    // The 0x55 fill shows that GetChannel writes every byte of the name field.
    std::memset(&ch, 0x55, sizeof ch);
    ASSERT_EQ(m_db.GetChannel(1, &ch), 1);
    // The 20-character name is cut to its first 15 characters.
    EXPECT_STREQ(ch.name, "Twenty Characte");
    // Zero-filled after the text.
    for (std::size_t i = std::strlen(ch.name); i < sizeof ch.name; ++i) {
        EXPECT_EQ(ch.name[i], '\0');
    }
    // Writing the record back stores the cut text, so the long name is gone from the table.
    ASSERT_EQ(m_db.UpdateChannel(1, ch), 0);
    EXPECT_EQ(TextOf("SELECT name FROM ChannelInfo WHERE ch_id = 1"), "Twenty Characte");
}

TEST_F(NameFieldTest, QuotesAndHighBytesRoundTripUnchanged)
{
    OpenEmpty(SampleTarget::Corvid200);
    // Quotes, SQL-like text, bytes above 0x7F and printf directives all come back byte for byte,
    // so none is taken as SQL or as a format.
    const char* const names[] = {"Children's TV", "'; DROP TABLE x", "T\xE9l\xE9 Monte", "a''b\"c",
                                 "100%d %s"};
    int nId = 0;
    for (const char* pszName : names) {
        SCOPED_TRACE(pszName);
        SatRecord sat{};
        sat.SAT_ID = ++nId;
        std::strcpy(sat.Name, pszName);
        ASSERT_EQ(m_db.InsertSatellite(sat), 0);
        SatRecord back{};
        ASSERT_EQ(m_db.GetSatellite(static_cast<uint16_t>(nId), &back), 1);
        EXPECT_STREQ(back.Name, pszName);
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), 5);
}

TEST_F(NameFieldTest, UnterminatedFieldIsNeverReadPastItsEnd)
{
    OpenEmpty(SampleTarget::Corvid200);
    SatRecord sat{};
    sat.SAT_ID = 1;
    std::memset(sat.Name, 'N', sizeof sat.Name);  // no terminating zero
    ASSERT_EQ(m_db.InsertSatellite(sat), 0);
    // The insert stores 15 characters and does not run past the field to look for a terminator.
    EXPECT_EQ(TextOf("SELECT Name FROM SATInfo"), std::string(15, 'N'));
}

using ShortRowTest = DbTest;

// Tables of the other variant, or damaged ones, have fewer columns than the
// record: the missing cells read as NULL.
TEST_F(ShortRowTest, ChannelsOfTheOtherVariantReadWithoutProvider)
{
    OpenSample(SampleTarget::Veyra300);  // 19 columns
    g_bChannelSdt = 1;                   // as if opened for a provider target
    OwnedList<ChannelRecord> list;
    // With g_bChannelSdt set, the 19-column rows have no SDT_ID cell, and each of the 200 channels
    // and the single get read it as NULL, that is 0.
    ASSERT_EQ(m_db.ListChannels(&list.p), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(list[i].SDT_ID, 0);
    }
    ChannelRecord ch{};
    ASSERT_EQ(m_db.GetChannel(1, &ch), 1);
    EXPECT_EQ(ch.ch_id, 1);
    EXPECT_EQ(ch.SDT_ID, 0);
}

TEST_F(ShortRowTest, DamagedTablesReadTheirMissingCellsAsNull)
{
    OpenEmpty(SampleTarget::Veyra400);
    // ChannelInfo is cut down to four columns, and cells are read by position.
    Sql("DROP TABLE ChannelInfo; CREATE TABLE ChannelInfo (ch_id INTEGER, ch_seq INTEGER, name "
        "TEXT, ch_order INTEGER);"
        "INSERT INTO ChannelInfo VALUES (1, 1, 'Short', 1)");
    Sql("DROP TABLE LNBInfo; CREATE TABLE LNBInfo (Tuner_ID INTEGER, connection INTEGER);"
        "INSERT INTO LNBInfo VALUES (0, 1)");
    Sql("DROP TABLE OptionInfo; CREATE TABLE OptionInfo (option_id INTEGER PRIMARY KEY, "
        "aspect_ratio INTEGER);"
        "INSERT INTO OptionInfo VALUES (1, 2)");
    Sql("DROP TABLE SATInfo; CREATE TABLE SATInfo (SAT_ID INTEGER);INSERT INTO SATInfo VALUES (7)");
    Sql("DROP TABLE FAVListInfo; CREATE TABLE FAVListInfo (FAVGRP_ID INTEGER, FAVList_ID INTEGER, "
        "Name TEXT);"
        "INSERT INTO FAVListInfo VALUES (1, 1, 'x')");
    Sql("DROP TABLE SDTInfo; CREATE TABLE SDTInfo (SDT_ID INTEGER);INSERT INTO SDTInfo VALUES (3)");

    OwnedList<ChannelRecord> channels;
    ASSERT_EQ(m_db.ListChannels(&channels.p), 1);
    EXPECT_EQ(channels[0].ch_id, 1);
    EXPECT_STREQ(channels[0].name, "Short");
    EXPECT_EQ(channels[0].nit_id, 1);  // the fourth column, whatever its name
    // ch_order comes after the fourth column, so it reads as NULL, 0.
    EXPECT_EQ(channels[0].ch_order, 0);
    EXPECT_EQ(channels[0].SDT_ID, 0);

    OwnedList<LnbRecord> lnbs;
    ASSERT_EQ(m_db.ListLnbs(0, &lnbs.p), 1);
    EXPECT_EQ(lnbs[0].connection, 1);
    EXPECT_EQ(lnbs[0].tp_nit_id, 0);

    // GetOptions reads according to the active target, set here explicitly.
    g_nTarget = kTargetVeyra400;
    OptionRecord opt;
    std::memset(&opt, 0x11, sizeof opt);
    ASSERT_EQ(m_db.GetOptions(&opt, 1), 1);
    EXPECT_EQ(opt.aspect_ratio, 2);
    EXPECT_EQ(opt.banner_type, 0);
    EXPECT_STREQ(opt.text8, "");
    EXPECT_EQ(opt.hdd_fan, 0x1111);  // a narrow row leaves the wide fields alone

    SatRecord sat{};
    ASSERT_EQ(m_db.GetSatellite(7, &sat), 1);
    EXPECT_EQ(sat.added, 0);
    OwnedList<FavListRecord> entries;
    ASSERT_EQ(m_db.ListFavList(1, &entries.p), -1);  // no favlist_seq to order by
    ProviderRecord prov{};
    // The one-column SDTInfo row fills SDT_ID with 3 and leaves the provider name empty, and the
    // call returns 0.
    EXPECT_EQ(m_db.GetProvider(3, &prov), 0);
    EXPECT_EQ(prov.SDT_ID, 3);
    EXPECT_STREQ(prov.provider_name, "");
}

using DiagnosticSinkTest = ::testing::Test;

TEST_F(DiagnosticSinkTest, KeepsTheNewestLinesAndCutsLongOnes)
{
    // Drains lines left over from earlier tests.
    DbTakeDiagnostics();
    for (std::size_t i = 0; i < kDbDiagnosticKeep + 10; ++i) {
        DbDiagnostic("line %zu\n", i);
    }
    DbDiagnostic("%s", std::string(1000, 'y').c_str());
    Lines lines = DbTakeDiagnostics();
    ASSERT_EQ(lines.size(), kDbDiagnosticKeep);
    EXPECT_EQ(lines.front(), "line 11\n");
    // The 1000-character line is cut to kDbDiagnosticLineMax characters.
    EXPECT_EQ(lines.back(), std::string(kDbDiagnosticLineMax, 'y'));
    // Taking the lines empties the sink.
    EXPECT_TRUE(DbTakeDiagnostics().empty());
}

}  // namespace
