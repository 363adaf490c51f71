/*
 * Gives each channel test a sample database in a temporary directory and SQL helpers over it.
 * SetUp and TearDown both call ResetDbGlobals, so a test begins and ends with the same global
 * state. OpenSample writes the sample file at DbPath, closes any working database and opens the
 * new file into the global g_db; Sql, Scalar, Text, Cell and Rows all run on that handle, so they
 * need OpenSample first. The dialog helpers find a child widget with Find by name and do nothing
 * when none is found. PickNit builds a modal callback from those helpers.
 */
#include "channels_fixture.h"

#include "reset_db_globals.h"

#include "db/working_copy.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

void ChannelsTest::SetUp()
{
    // A fatal assertion here stops the test before any file path under m_dir is used.
    ASSERT_TRUE(m_dir.isValid());
    ResetDbGlobals();
}

void ChannelsTest::TearDown()
{
    ResetDbGlobals();
}

std::string ChannelsTest::DbPath() const
{
    return (m_dir.path() + QStringLiteral("/channels.dat")).toStdString();
}

void ChannelsTest::OpenSample(SampleTarget target, SampleDbOptions options)
{
    // The target argument overrides whatever options.target held, so callers pass only the other
    // options.
    options.target = target;
    std::string strError;
    // strError is filled by WriteSampleDb and printed only when writing fails.
    ASSERT_TRUE(WriteSampleDb(DbPath(), options, &strError)) << strError;
    // Closed before g_db is opened again, so a second OpenSample in one test replaces the handle
    // instead of overwriting an open one.
    CloseDb();
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &g_db), SQLITE_OK);
    SelectTestTarget(static_cast<int>(target));
}

void ChannelsTest::CloseDb()
{
    CloseWorkingDb();
}

void ChannelsTest::Sql(const std::string& strSql)
{
    char* pszError = nullptr;
    // Runs on g_db, so OpenSample must have run. Several statements separated by semicolons run in
    // turn.
    const int rc = sqlite3_exec(g_db, strSql.c_str(), nullptr, nullptr, &pszError);
    // The message is copied before sqlite3_free releases it, so the assertion can still print it.
    const std::string strError = pszError ? pszError : "";
    sqlite3_free(pszError);
    ASSERT_EQ(rc, SQLITE_OK) << strError << " in: " << strSql;
}

long long ChannelsTest::Scalar(const std::string& strSql)
{
    sqlite3_stmt* pStmt = nullptr;
    // The sentinel -999999 is returned when the statement does not prepare or yields no row.
    // EXPECT rather than ASSERT lets the caller compare it and fail there.
    long long n = -999999;
    EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK) << strSql;
    if (pStmt && sqlite3_step(pStmt) == SQLITE_ROW)
        n = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    return n;
}

std::string ChannelsTest::Text(const std::string& strSql)
{
    const auto rows = Rows(strSql);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

// pszColumn is pasted into the SQL as written, so it may be any expression, not just a column
// name.
std::string ChannelsTest::Cell(int nChId, const char* pszColumn)
{
    return Text(std::string("SELECT ") + pszColumn +
                " FROM ChannelInfo WHERE ch_id = " + std::to_string(nChId));
}

std::vector<std::vector<std::string>> ChannelsTest::Rows(const std::string& strSql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* pStmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK) << strSql;
    while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(pStmt); ++c) {
            // Reading each column as a blob keeps its exact bytes, so Latin-1 names come back
            // unconverted. A NULL column gives a null pointer and thus an empty string, the same
            // as ''. The length comes from sqlite3_column_bytes, read after the blob.
            const auto* p = static_cast<const char*>(sqlite3_column_blob(pStmt, c));
            row.emplace_back(p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(pStmt, c)))
                               : std::string());
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(pStmt);
    return rows;
}

void ChannelsTest::SetText(QWidget& dialog, const QString& strName, const QString& strText)
{
    if (auto* pEdit = Find<QLineEdit>(dialog, strName))
        pEdit->setText(strText);
}

QString ChannelsTest::GetText(QWidget& dialog, const QString& strName)
{
    auto* pEdit = Find<QLineEdit>(dialog, strName);
    return pEdit ? pEdit->text() : QString();
}

void ChannelsTest::Click(QWidget& dialog, const QString& strName)
{
    if (auto* pButton = Find<QAbstractButton>(dialog, strName))
        pButton->click();
}

// The returned callback runs on the open dialog. An nNitId of -1 leaves the transponder list
// untouched.
std::function<void(QDialog&)> ChannelsTest::PickNit(int nSatId, int nNitId, bool bOk)
{
    return [nSatId, nNitId, bOk](QDialog& dialog) {
        auto select = [&dialog](const char* pszList, int nId) {
            auto* pList = Find<QListWidget>(dialog, QString::fromLatin1(pszList));
            // A missing list makes pList null, and the loop does not run.
            for (int i = 0; pList && i < pList->count(); ++i) {
                // Items are matched on their Qt::UserRole data. If several items match, the last
                // one stays current.
                if (pList->item(i)->data(Qt::UserRole).toInt() == nId)
                    pList->setCurrentRow(i);
            }
        };
        select("IDC_SELNIT_SATELLITE_LIST", nSatId);
        if (nNitId != -1)
            select("IDC_SELNIT_TP_LIST", nNitId);
        // bOk picks the button to press; Click does nothing when the dialog has no button of that
        // name.
        Click(dialog, bOk ? QStringLiteral("IDOK") : QStringLiteral("IDCANCEL"));
    };
}
