// The velmora program at a real X server, driven with real input events
// (xdotool through the XTEST extension): a user selects every channel with
// Ctrl+A, presses Delete, confirms, saves with Ctrl+S and quits from the File
// menu. The saved file then holds no listed channel and nothing that hung on
// one, and still holds the receiver's channels above the editor's range.
//
// Skipped only when no X server can be started. A failing run keeps its
// folder (database, screenshots) and names it; VELMORA_KEEP_TEST_DIR=1 keeps
// it after a passing run too, to look at main_window.png.
#include "sample_db.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Generous: the sanitizer build under a full parallel run starts slowly.
constexpr int kStepTimeoutMs = 60000;

using Rows = std::vector<std::string>;

// Every row of a query, each as its column texts joined by '|'.
Rows Query(const QString& path, const char* pszSql)
{
    Rows rows;
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(pDb);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << pszSql << ": " << sqlite3_errmsg(pDb);
    } else {
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(pStmt); ++i) {
                const unsigned char* psz = sqlite3_column_text(pStmt, i);
                row += (i ? "|" : "") +
                       std::string(psz ? reinterpret_cast<const char*>(psz) : "NULL");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return rows;
}

int Count(const QString& path, const char* pszSql)
{
    const Rows rows = Query(path, pszSql);
    return rows.size() == 1 ? std::atoi(rows[0].c_str()) : -1;
}

// What the deletion must not touch: the channels above the listing bound,
// whatever hangs on them, and every table that holds no channel.
const char* const kUntouched[] = {
        "SELECT * FROM ChannelInfo WHERE ch_id >= 20000 ORDER BY ch_id",
        "SELECT * FROM FAVListInfo WHERE CH_ID >= 20000 ORDER BY FAVList_ID",
        "SELECT * FROM ScheduleInfo WHERE ch_id >= 20000 ORDER BY sch_id",
        "SELECT * FROM ScrambleInfo WHERE ch_id >= 20000 ORDER BY ch_id, rowid",
        "SELECT * FROM SATInfo ORDER BY SAT_ID",
        "SELECT * FROM NITInfo ORDER BY NIT_ID",
        "SELECT * FROM LNBInfo ORDER BY rowid",
        "SELECT * FROM SDTInfo ORDER BY SDT_ID",
        "SELECT * FROM FAVGRPInfo ORDER BY FAVGRP_ID",
        "SELECT * FROM OptionInfo ORDER BY rowid",
        "SELECT * FROM options ORDER BY name",
};

// The listed channels and the rows that belong to them.
const char* const kListedCounts[] = {
        "SELECT COUNT(*) FROM ChannelInfo WHERE ch_id < 20000",
        "SELECT COUNT(*) FROM FAVListInfo WHERE CH_ID < 20000",
        "SELECT COUNT(*) FROM ScheduleInfo WHERE ch_id < 20000",
        "SELECT COUNT(*) FROM ScrambleInfo WHERE ch_id < 20000",
};

bool WaitFor(const std::function<bool()>& done, int nTimeoutMs = kStepTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

class RealXTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const char* bin = std::getenv("VELMORA_BUILD_BIN");
        const QString binDir =
                bin ? QString::fromLocal8Bit(bin) : QCoreApplication::applicationDirPath();
        m_strProgram = QDir(binDir).filePath(QStringLiteral("velmora"));
        ASSERT_TRUE(QFile::exists(m_strProgram)) << m_strProgram.toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
                << "xdotool is missing (scripts/deps.sh installs it)";

        QString error;
        if (!m_x.Start(m_dir.path(), &error))
            GTEST_SKIP() << "no X server: " << error.toStdString();
        m_env = QProcessEnvironment::systemEnvironment();
        m_x.AddTo(m_env);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Own settings, so the stored target is the default Veyra400.
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        QDir().mkpath(Path("runtime"));
        QFile::setPermissions(Path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        // The X platform plugin runs system code the offscreen one never
        // does; the sanitizer build lets it off where it is not at fault.
        if (m_env.contains(QStringLiteral("ASAN_OPTIONS")))
            m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                         m_env.value(QStringLiteral("ASAN_OPTIONS")) +
                                 QStringLiteral(":suppressions=" VELMORA_ASAN_SUPP));
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        if (HasFailure())
            Screenshot("failure.png", 0);
        if (HasFailure() || qEnvironmentVariableIntValue("VELMORA_KEEP_TEST_DIR") != 0) {
            m_dir.setAutoRemove(false);
            std::cerr << "real X test: files kept in " << m_dir.path().toStdString() << "\n";
        }
    }

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    // Runs xdotool; its output, or nothing when it failed or timed out.
    std::optional<QString> Xdo(const QStringList& args, int nTimeoutMs = kStepTimeoutMs)
    {
        QProcess xdo;
        xdo.setProcessEnvironment(m_env);
        xdo.start(QStringLiteral("xdotool"), args);
        if (!xdo.waitForFinished(nTimeoutMs)) {
            xdo.kill();
            xdo.waitForFinished(10000);
            return std::nullopt;
        }
        if (xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(xdo.readAllStandardOutput()).trimmed();
    }

    // Real key strokes, to the window that has the focus.
    void Keys(const QStringList& keys)
    {
        ASSERT_TRUE(Xdo(QStringList{QStringLiteral("key")} + keys))
                << keys.join(u' ').toStdString();
    }

    // The visible top-level windows of the program whose title matches.
    QStringList Windows(const QString& titlePattern)
    {
        const auto out = Xdo({QStringLiteral("search"), QStringLiteral("--all"),
                              QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(m_program.processId()), QStringLiteral("--name"),
                              titlePattern},
                             10000);
        return out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList{};
    }

    bool HasFocus(const QString& window)
    {
        // Fails while the focus is nowhere in particular (pointer root).
        const auto focus = Xdo({QStringLiteral("getwindowfocus")}, 10000);
        return focus && *focus == window;
    }

    void Screenshot(const char* pszName, uint32_t window)
    {
        QString error;
        if (!m_x.Display().isEmpty() && !m_x.SaveScreenshot(Path(pszName), window, &error))
            std::cerr << "screenshot " << pszName << ": " << error.toStdString() << "\n";
    }

    // Starts the program on db and waits for its main window, titled after
    // the file; its window id.
    QString StartOn(const QString& db)
    {
        m_program.setProcessEnvironment(m_env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(m_strProgram, {db});
        EXPECT_TRUE(m_program.waitForStarted(kStepTimeoutMs));
        QString main;
        QString pattern = QRegularExpression::escape(QFileInfo(db).fileName()) +
                          QStringLiteral(" - Zonteq Velmora 1\\.2\\.1$");
        WaitFor([&] {
            main = Windows(QStringLiteral("^") + pattern).value(0);
            return !main.isEmpty() || m_program.state() != QProcess::Running;
        });
        return main;
    }

    // A click on a row of the channel list (left of the favourite panes,
    // below the toolbar and the header), which gives the window the keyboard.
    void ClickChannelRow(const QString& main, int nRowEighths = 2)
    {
        const auto geometry =
                Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), main});
        ASSERT_TRUE(geometry);
        int nWidth = 0, nHeight = 0;
        for (const QString& line : geometry->split(u'\n')) {
            if (line.startsWith(QStringLiteral("WIDTH=")))
                nWidth = line.mid(6).toInt();
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                nHeight = line.mid(7).toInt();
        }
        ASSERT_GT(nWidth, 400);
        ASSERT_GT(nHeight, 300);
        ASSERT_TRUE(
                Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                     QString::number(nWidth * 3 / 10), QString::number(nHeight * nRowEighths / 8),
                     QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }))
                << "the main window did not take the keyboard";
    }

    // The box captioned with the program's title gets the keyboard; Return
    // answers its default button (Yes), and the box goes.
    void ReturnOnTheBox()
    {
        QString box;
        ASSERT_TRUE(WaitFor([&] {
            box = Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).value(0);
            return !box.isEmpty() && HasFocus(box);
        })) << "no box with the keyboard";
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor(
                [&] { return Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).isEmpty(); }));
    }

    // The row under the pointer deleted as a user does it: Delete, Return on Yes.
    void DeleteClickedChannel()
    {
        Keys({QStringLiteral("Delete")});
        ReturnOnTheBox();
    }

    // File > Exit from the keyboard.
    void ExitFromTheFileMenu(const QString& main)
    {
        Keys({QStringLiteral("alt+f")});
        ASSERT_TRUE(WaitFor([&] {
            QStringList windows = Windows(QStringLiteral(".*"));
            windows.removeAll(main);
            return !windows.isEmpty();
        })) << "no File menu";
        Keys({QStringLiteral("x")});
    }

    QTemporaryDir m_dir;
    XServer m_x;
    QProcessEnvironment m_env;
    QString m_strProgram;
    QProcess m_program;
};

TEST_F(RealXTest, DeleteAllChannelsConfirmSaveAndQuit)
{
    const QString db = Path("sample.dat");
    SampleDbOptions options;  // Veyra400, 200 channels
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    std::vector<Rows> before;
    for (const char* pszSql : kUntouched)
        before.push_back(Query(db, pszSql));
    ASSERT_EQ(before[0].size(), std::size(kSampleHighChannelIds));
    for (const char* pszSql : kListedCounts)
        ASSERT_GT(Count(db, pszSql), 0) << pszSql;

    m_program.setProcessEnvironment(m_env);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(m_strProgram, {db});
    ASSERT_TRUE(m_program.waitForStarted(kStepTimeoutMs));

    // The main window, titled after the file.
    QString main;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList found =
                Windows(QStringLiteral("^sample\\.dat - Zonteq Velmora 1\\.2\\.1$"));
        main = found.value(0);
        return !main.isEmpty() || m_program.state() != QProcess::Running;
    }));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const uint32_t nMain = main.toUInt();

    // A click on a row of the channel list (left of the favourite panes,
    // below the toolbar and the header) gives the window the keyboard.
    const auto geometry =
            Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), main});
    ASSERT_TRUE(geometry);
    int nWidth = 0, nHeight = 0;
    for (const QString& line : geometry->split(u'\n')) {
        if (line.startsWith(QStringLiteral("WIDTH=")))
            nWidth = line.mid(6).toInt();
        if (line.startsWith(QStringLiteral("HEIGHT=")))
            nHeight = line.mid(7).toInt();
    }
    ASSERT_GT(nWidth, 400);
    ASSERT_GT(nHeight, 300);
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                     QString::number(nWidth * 3 / 10), QString::number(nHeight / 4),
                     QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }))
            << "the main window did not take the keyboard";
    Screenshot("main_window.png", nMain);

    Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});

    // The question, a box of its own captioned with the program's title;
    // Return answers its default button, Yes.
    QString question;
    ASSERT_TRUE(WaitFor([&] {
        question = Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).value(0);
        return !question.isEmpty() && HasFocus(question);
    })) << "no delete question with the keyboard";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor(
            [&] { return Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).isEmpty(); }));

    // The main window has the keyboard again: Ctrl+S saves over the file.
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }))
            << "the keyboard did not return to the main window";
    Keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(WaitFor([&] { return Count(db, kListedCounts[0]) == 0; }))
            << "the file was not saved";

    // File > Exit from the keyboard. Nothing is unsaved, so no prompt holds
    // the program up.
    Keys({QStringLiteral("alt+f")});
    ASSERT_TRUE(WaitFor([&] {
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no File menu";
    Keys({QStringLiteral("x")});
    const bool bEnded = m_program.waitForFinished(kStepTimeoutMs);
    ASSERT_TRUE(bEnded) << "the program did not end; open windows: "
                        << Windows(QStringLiteral(".*")).join(u',').toStdString();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    for (const char* pszSql : kListedCounts)
        EXPECT_EQ(Count(db, pszSql), 0) << pszSql;
    for (size_t i = 0; i < std::size(kUntouched); ++i)
        EXPECT_EQ(Query(db, kUntouched[i]), before[i]) << kUntouched[i];
}

// A file in write-ahead-log mode keeps the edits in its working copy's log
// until they are checkpointed; Ctrl+S must save them, and keep the mode.
TEST_F(RealXTest, WalFileEditSavedWithCtrlS)
{
    const QString db = Path("wal.dat");
    SampleDbOptions options;
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &pDb), SQLITE_OK);
        sqlite3_exec(pDb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(pDb);
    }
    ASSERT_EQ(Query(db, "PRAGMA journal_mode"), Rows{"wal"});
    const int nBefore = Count(db, kListedCounts[0]);

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    ClickChannelRow(main);
    DeleteClickedChannel();
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    // The edit is in the working copy's log only.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(db + QStringLiteral(".bak-wal")).size() > 0; }));
    // Unsaved: the title says so.
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^wal\\.dat\\* - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "no '*' in the title";

    Keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(WaitFor([&] { return Count(db, kListedCounts[0]) == nBefore - 1; }))
            << "the edit was not saved";
    EXPECT_EQ(Query(db, "PRAGMA journal_mode"), Rows{"wal"});
    EXPECT_EQ(Query(db, "PRAGMA quick_check"), Rows{"ok"});

    ExitFromTheFileMenu(main);
    ASSERT_TRUE(m_program.waitForFinished(kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_EQ(Count(db, kListedCounts[0]), nBefore - 1);
}

// After Save As the window's file is the new one: an edit after it, saved
// by Return on Yes at the quit prompt, goes there, and the first file keeps
// what it held.
TEST_F(RealXTest, SaveAsThenQuitWithReturnOnYes)
{
    const QString a = Path("a.dat");
    const QString b = Path("b.dat");
    SampleDbOptions options;
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(a).toStdString(), options, &error)) << error;
    const int nBefore = Count(a, kListedCounts[0]);
    const Rows aBefore = Query(a, "SELECT * FROM ChannelInfo ORDER BY ch_id");

    const QString main = StartOn(a);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    ClickChannelRow(main);
    DeleteClickedChannel();

    // File > Save As..., the new name typed into the dialog.
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    Keys({QStringLiteral("alt+f")});
    ASSERT_TRUE(WaitFor([&] {
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no File menu";
    Keys({QStringLiteral("a")});
    QString dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = Windows(QStringLiteral("^Save As$")).value(0);
        return !dialog.isEmpty();
    })) << "no Save As dialog";
    if (!WaitFor([&] { return HasFocus(dialog); }, 5000)) {
        // No window manager hands the new window the keyboard here.
        ASSERT_TRUE(Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}));
    }
    Keys({QStringLiteral("ctrl+a")});
    ASSERT_TRUE(Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), b}));
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] { return Count(b, kListedCounts[0]) == nBefore - 1; }))
            << "Save As wrote nothing";
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^b\\.dat - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "the title does not name b.dat";

    // A second edit, then quit: the prompt, Return on Yes.
    ClickChannelRow(main, 3);
    DeleteClickedChannel();
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    ExitFromTheFileMenu(main);
    ReturnOnTheBox();
    ASSERT_TRUE(m_program.waitForFinished(kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);

    EXPECT_EQ(Count(b, kListedCounts[0]), nBefore - 2);
    EXPECT_EQ(Query(b, "PRAGMA quick_check"), Rows{"ok"});
    EXPECT_EQ(Query(a, "SELECT * FROM ChannelInfo ORDER BY ch_id"), aBefore);
}

}  // namespace
