// Statements the layer keeps for the life of the connection: they never
// outlive it, never serve another one, never hold a lock between calls, and
// follow the file's schema when it changes.

#include "db_fixture.h"

#include "db/statement_cache.h"

#include <cstring>
#include <functional>

namespace {

using StatementCacheTest = DbTest;

// A little of everything: reads, writes, a cascade, a failing statement.
void UseTheLayer(CChannelDb& db)
{
    OwnedList<ChannelRowRecord> rows;
    EXPECT_GT(db.ListChannelRows(&rows.p), 0);
    ChannelRecord ch{};
    EXPECT_EQ(db.GetChannel(1, &ch), 1);
    EXPECT_EQ(db.UpdateChannel(1, ch), 0);
    EXPECT_EQ(db.DeleteTp(1), 0);
    const uint16_t ids[] = {2, 3};
    EXPECT_EQ(db.DeleteChannels(ids, 2), 0);
    OptionRecord opt{};
    EXPECT_EQ(db.GetOptions(&opt, 7), 0);
}

TEST_F(StatementCacheTest, ReleasedStatementsLetTheConnectionClose)
{
    OpenSample(SampleTarget::Veyra400);
    UseTheLayer(m_db);
    DbReleaseStatements();
    EXPECT_EQ(sqlite3_next_stmt(g_db, nullptr), nullptr);
    EXPECT_EQ(sqlite3_close(g_db), SQLITE_OK);
    g_db = nullptr;

    // The next connection prepares afresh.
    OpenSample(SampleTarget::Veyra400);
    UseTheLayer(m_db);
}

// The document closes through the working copy, which finalizes whatever is
// still prepared on the connection; the layer must not keep those.
TEST_F(StatementCacheTest, ClosingTheWorkingCopyTakesTheKeptStatementsAlong)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        OpenSample(SampleTarget::Veyra400);
        UseTheLayer(m_db);
        CloseWorkingDb();
        EXPECT_EQ(g_db, nullptr);
    }
}

TEST_F(StatementCacheTest, AnotherConnectionIsNeverServedTheFirstOnesStatements)
{
    SampleDbOptions few;
    few.channels = 20;
    OpenSample(SampleTarget::Veyra400, few);
    OwnedList<ChannelRecord> first;
    ASSERT_EQ(m_db.ListChannels(&first.p), 20);

    // g_db replaced without releasing the statements first.
    std::string strOther = PathOf("other.dat");
    SampleDbOptions more;
    more.channels = 35;
    more.target = SampleTarget::Veyra400;
    std::string strError;
    ASSERT_TRUE(WriteSampleDb(strOther, more, &strError)) << strError;
    sqlite3* pFirst = g_db;
    ASSERT_EQ(sqlite3_open(strOther.c_str(), &g_db), SQLITE_OK);
    OwnedList<ChannelRecord> second;
    EXPECT_EQ(m_db.ListChannels(&second.p), 35);
    // The first connection's statements went when the second was first used.
    EXPECT_EQ(sqlite3_next_stmt(pFirst, nullptr), nullptr);
    EXPECT_EQ(sqlite3_close(pFirst), SQLITE_OK);
}

TEST_F(StatementCacheTest, NoCallLeavesALockBehind)
{
    OpenSample(SampleTarget::Veyra400);
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(PathOf("sample-Veyra400.dat").c_str(), &pOther), SQLITE_OK);
    auto otherCanWrite = [&] {
        return sqlite3_exec(pOther, "UPDATE SATInfo SET added = added", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    };
    struct Case {
        const char* pszName;
        std::function<void()> call;
    };
    const Case cases[] = {
            {"a list read to its end",
             [&] {
                 OwnedList<ChannelRecord> list;
                 EXPECT_EQ(m_db.ListChannels(&list.p), 200);
             }},
            {"a list read stopped early by memory",
             [&] {
                 FailNextAllocation<ChannelRecord> refuse;
                 ChannelRecord* pList = nullptr;
                 EXPECT_EQ(m_db.ListChannels(&pList), -7);
             }},
            {"a single-row read",
             [&] {
                 SatRecord sat{};
                 EXPECT_EQ(m_db.GetSatellite(1, &sat), 1);
             }},
            {"a failed write",
             [&] {
                 SatRecord sat{};
                 sat.SAT_ID = 1;
                 EXPECT_EQ(m_db.InsertSatellite(sat), -19);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.call();
        EXPECT_TRUE(otherCanWrite());
    }
    sqlite3_close(pOther);
}

TEST_F(StatementCacheTest, KeptStatementsFollowASchemaChange)
{
    OpenEmpty(SampleTarget::Veyra400);
    Sql("INSERT INTO SATInfo VALUES (1, 'Astra', 0, 0, 1, 192, 192, 0)");
    SatRecord sat{};
    ASSERT_EQ(m_db.GetSatellite(1, &sat), 1);
    EXPECT_EQ(sat.position, 192);

    // The same text now reads a table of another shape.
    Sql("DROP TABLE SATInfo; CREATE TABLE SATInfo (SAT_ID INTEGER, Name TEXT)");
    Sql("INSERT INTO SATInfo VALUES (1, 'Hotbird')");
    std::memset(&sat, 0x7f, sizeof sat);
    ASSERT_EQ(m_db.GetSatellite(1, &sat), 1);
    EXPECT_STREQ(sat.Name, "Hotbird");
    EXPECT_EQ(sat.position, 0);

    Sql("DROP TABLE SATInfo");
    EXPECT_EQ(m_db.GetSatellite(1, &sat), -1);
}

}  // namespace
