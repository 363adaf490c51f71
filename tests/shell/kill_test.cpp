// A kill -9 at any moment of open, edit, Delete, Renumber, Save, close or
// quit never leaves the saved file other than its old or its new content,
// and the next open shows exactly what the file holds. The document runs in
// a process of its own (velmora-kill-driver) that is killed the moment it
// reports a point of its work drawn from fixed seeds: right after an open
// (while it edits, deletes and renumbers), a "saving" (while it saves) or a
// "saved" (while it closes and opens again, or goes on editing).
#include "db/db_globals.h"
#include "db/working_copy.h"
#include "reset_db_globals.h"
#include "sample_db.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <utility>

namespace {

constexpr int kRounds = 4;
constexpr int kTimeoutMs = 120000;

// The generation mark and the listed channels of a database, through a
// connection of its own; {-1, -1} when it cannot be read or is damaged.
std::pair<int, long long> StateOf(sqlite3* pDb)
{
    std::pair<int, long long> state{-1, -1};
    auto scalar = [&](const char* pszSql) {
        std::string text;
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, pszSql, -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text(pStmt, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
        sqlite3_finalize(pStmt);
        return text;
    };
    if (scalar("PRAGMA quick_check") != "ok")
        return state;
    const std::string name = scalar("SELECT name FROM ChannelInfo WHERE ch_id=1");
    state.first = name.rfind("GEN ", 0) == 0 ? std::stoi(name.substr(4)) : 0;
    state.second = std::stoll(scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"));
    return state;
}

std::pair<int, long long> StateOfFile(const QString& path)
{
    sqlite3* pDb = nullptr;
    std::pair<int, long long> state{-1, -1};
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK)
        state = StateOf(pDb);
    sqlite3_close(pDb);
    return state;
}

// The whole lines the driver has printed.
QList<QByteArray> ReportLines(const QByteArray& output)
{
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast();  // empty, or a line still being printed
    return lines;
}

class KillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ResetDbGlobals();
        const char* bin = std::getenv("VELMORA_BUILD_BIN");
        // Beside this test unless the build says where the programs are.
        const QString dir = bin ? QString::fromLocal8Bit(bin)
                                : QFileInfo(QStringLiteral("/proc/self/exe"))
                                            .symLinkTarget()
                                            .section(u'/', 0, -2);
        m_strDriver = QDir(dir).filePath(QStringLiteral("velmora-kill-driver"));
        ASSERT_TRUE(QFile::exists(m_strDriver)) << m_strDriver.toStdString();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    }
    void TearDown() override { ResetDbGlobals(); }

    // A fresh sample at path, its state.
    std::pair<int, long long> Fresh(const QString& path)
    {
        QFile::remove(path);
        SampleDbOptions options;
        options.channels = 600;
        std::string error;
        EXPECT_TRUE(WriteSampleDb(QFile::encodeName(path).toStdString(), options, &error)) << error;
        return StateOfFile(path);
    }

    QTemporaryDir m_dir;
    QString m_strDriver;
    QProcessEnvironment m_env;
};

TEST_F(KillTest, TheFileIsOldOrNewAndTheNextOpenShowsIt)
{
    const QString file = m_dir.filePath(QStringLiteral("kill.dat"));

    // One whole run first: it must finish, and tells how many points of its
    // work it reports.
    const auto initial = Fresh(file);
    ASSERT_GT(initial.second, kRounds + 1);
    QProcess whole;
    whole.setProcessEnvironment(m_env);
    whole.start(m_strDriver, {file, QString::number(kRounds)});
    ASSERT_TRUE(whole.waitForFinished(kTimeoutMs));
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    EXPECT_EQ(StateOfFile(file), std::make_pair(kRounds + 1, initial.second - kRounds));
    const int nReports = static_cast<int>(ReportLines(whole.readAllStandardOutput()).size());
    ASSERT_GT(nReports, 2 * kRounds);

    for (unsigned nSeed :
         {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u}) {
        SCOPED_TRACE(nSeed);
        const auto fresh = Fresh(file);
        std::mt19937 random(nSeed);
        // 0: as soon as it runs; n: right after its n-th report (not the
        // last, which it prints as it ends).
        const int nKillAfter = std::uniform_int_distribution<int>(0, nReports - 1)(random);

        QProcess driver;
        driver.setProcessEnvironment(m_env);
        driver.start(m_strDriver, {file, QString::number(kRounds)});
        ASSERT_TRUE(driver.waitForStarted(kTimeoutMs));
        QByteArray output;
        QDeadlineTimer deadline(kTimeoutMs);
        while (ReportLines(output).size() < nKillAfter && driver.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            if (!driver.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                break;
            output += driver.readAllStandardOutput();
        }
        ASSERT_GE(ReportLines(output).size(), nKillAfter) << "the driver did not get that far";
        driver.kill();  // SIGKILL
        ASSERT_TRUE(driver.waitForFinished(kTimeoutMs));
        output += driver.readAllStandardOutput();

        // What the file may hold: the last state saved, or the one being saved.
        std::pair<int, long long> saved{0, fresh.second};
        std::pair<int, long long> saving = saved;
        for (const QByteArray& line : ReportLines(output)) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() < 2)
                continue;
            const std::pair<int, long long> state{words[1].toInt(),
                                                  words.size() > 2 ? words[2].toLongLong() : -1};
            if (words[0] == "saving")
                saving = state;
            else if (words[0] == "saved")
                saved = saving;
        }
        const auto onDisk = StateOfFile(file);
        EXPECT_TRUE(onDisk == saved || onDisk == saving)
                << "killed after report " << nKillAfter << ": file holds generation "
                << onDisk.first << " with " << onDisk.second << " channels; saved " << saved.first
                << "/" << saved.second << ", saving " << saving.first << "/" << saving.second;

        // The next open: exactly the file, whatever the killed run left.
        CWorkingCopy copy;
        DbFileError error;
        ASSERT_TRUE(copy.Make(QFile::encodeName(file).toStdString(), &error))
                << error.strPath << ": " << error.strReason;
        EXPECT_EQ(StateOf(copy.Connection()), onDisk);
        copy.Close();
        EXPECT_TRUE(QDir(m_dir.path())
                            .entryList({QStringLiteral(".velmora-*")}, QDir::Files | QDir::Hidden)
                            .isEmpty());
    }
}

}  // namespace
