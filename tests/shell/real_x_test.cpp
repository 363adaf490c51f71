// The velmora program at a real X server, driven with real input events
// (xdotool through the XTEST extension): a user selects every channel with
// Ctrl+A, presses Delete, confirms, saves with Ctrl+S and quits from the File
// menu. The saved file then holds no listed channel and nothing that hung on
// one, and still holds the receiver's channels above the editor's range.
// VELMORA_KEEP_TEST_DIR=1 keeps the test's folder, to look at main_window.png.
#include "real_x_fixture.h"
#include "sample_db.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sqlite3.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using realx::Count;
using realx::kStepTimeoutMs;
using realx::Query;
using realx::Rows;
using realx::WaitFor;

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
    // The file appears only once Save As has written it.
    ASSERT_TRUE(WaitFor([&] {
        return QFile::exists(b) && Count(b, kListedCounts[0]) == nBefore - 1;
    })) << "Save As wrote nothing";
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
