/*
 * Implements the ShellTest fixture: each test begins with database globals reset and a valid
 * temporary folder. Start builds and initialises a CVelmoraApp without showing it, Stop and
 * TearDown destroy it, and the helpers write sample databases and read single values out of files
 * through their own read-only sqlite connection.
 */
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "reset_db_globals.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

std::string QueryText(const QString& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string result = "<none>";
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
                result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            sqlite3_finalize(stmt);
        }
    }
    // Runs even when the open failed, since sqlite3_open_v2 can still return a handle, and closing
    // a null handle does nothing.
    sqlite3_close(db);
    return result;
}

}  // namespace

void ShellTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Globals left behind by an earlier test would otherwise carry over into this one.
    ResetDbGlobals();
}

void ShellTest::TearDown()
{
    Stop();
}

void ShellTest::Start(const QStringList& args)
{
    m_app = std::make_unique<CVelmoraApp>();
    ASSERT_TRUE(m_app->InitInstance(args, false));
}

void ShellTest::Stop()
{
    m_app.reset();
}

QString ShellTest::Path(const char* name) const
{
    return m_dir.filePath(QString::fromLatin1(name));
}

QString ShellTest::MakeDb(const char* name, SampleTarget target)
{
    SampleDbOptions options;
    options.target = target;
    options.channels = 20;
    options.satellites = 2;
    options.tpsPerSatellite = 2;
    std::string error;
    const QString path = Path(name);
    EXPECT_TRUE(WriteSampleDb(QFile::encodeName(path).toStdString(), options, &error)) << error;
    return path;
}

void ShellTest::EditChannelName(int nChId, const char* pszName)
{
    ASSERT_NE(g_db, nullptr);
    // %Q quotes the name and doubles any single quote, so a name such as O'Neil stays valid SQL.
    char* sql = sqlite3_mprintf("UPDATE ChannelInfo SET name=%Q WHERE ch_id=%d", pszName, nChId);
    ASSERT_EQ(sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_free(sql);
    // The modified flag is set as the editors set it, so save prompts appear later.
    g_bModified = 1;
}

std::string ShellTest::ChannelName(const QString& path, int nChId)
{
    return QueryText(path, "SELECT name FROM ChannelInfo WHERE ch_id=" + std::to_string(nChId));
}

std::string ShellTest::StoredRevision(const QString& path)
{
    return QueryText(path, "SELECT value FROM options WHERE name='schema_revision'");
}
