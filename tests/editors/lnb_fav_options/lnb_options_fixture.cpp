/*
 * Gives each LNB and options test a freshly written sample database and cleared shared state.
 * SetUp and TearDown both reset the database globals and the global option record, so nothing
 * carries over between tests. OpenSample writes the sample file into the test's temporary folder,
 * opens g_db on it and sets the target globals. Sql, Scalar and Rows run statements on g_db and
 * report failures through gtest.
 */
#include "lnb_options_fixture.h"

#include "editors/lnb_fav_options/options_globals.h"
#include "reset_db_globals.h"

#include <sqlite3.h>

void LnbOptionsTest::SetUp()
{
    // Every sample file is written into this folder, so without it the test stops before doing
    // anything.
    ASSERT_TRUE(m_dir.isValid());
    ResetDbGlobals();
    g_options = OptionRecord{};
}

void LnbOptionsTest::TearDown()
{
    ResetDbGlobals();
    g_options = OptionRecord{};
}

void LnbOptionsTest::OpenSample(SampleTarget target, SampleDbOptions options)
{
    options.target = target;
    const std::string strPath = (m_dir.path() + QStringLiteral("/lnb.dat")).toStdString();
    std::string strError;
    ASSERT_TRUE(WriteSampleDb(strPath, options, &strError)) << strError;
    // The globals are reset after the file is written and before g_db is assigned again, so they
    // start from their reset state for this target.
    ResetDbGlobals();
    ASSERT_EQ(sqlite3_open(strPath.c_str(), &g_db), SQLITE_OK);
    g_nTarget = static_cast<int>(target);
    g_pszExpectedRevision = SampleTargetRevision(target);
    // Veyra300 gets 0; every other target gets 1.
    g_bChannelSdt = target == SampleTarget::Veyra300 ? 0 : 1;
}

void LnbOptionsTest::Sql(const std::string& strSql)
{
    char* pszError = nullptr;
    const int rc = sqlite3_exec(g_db, strSql.c_str(), nullptr, nullptr, &pszError);
    // The message is copied before sqlite3_free releases it; sqlite3_free accepts the null that a
    // successful run leaves.
    const std::string strError = pszError ? pszError : "";
    sqlite3_free(pszError);
    ASSERT_EQ(rc, SQLITE_OK) << strError << " in: " << strSql;
}

long long LnbOptionsTest::Scalar(const std::string& strSql)
{
    sqlite3_stmt* pStmt = nullptr;
    // The sentinel is returned when preparing fails or the query yields no row, so a count check
    // fails visibly. EXPECT is used because gtest's ASSERT macros only work in functions returning
    // void.
    long long n = -999999;
    EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK) << strSql;
    if (pStmt && sqlite3_step(pStmt) == SQLITE_ROW)
        n = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    return n;
}

std::vector<std::string> LnbOptionsTest::Rows(const std::string& strSql)
{
    std::vector<std::string> rows;
    sqlite3_stmt* pStmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK) << strSql;
    while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(pStmt); ++c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, c));
            // Null cells appear as "NULL", so a row reads like "1|0|3|5150|5150|0|0|0|0|0|13".
            row += (c ? "|" : "") + std::string(p ? p : "NULL");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(pStmt);
    return rows;
}
