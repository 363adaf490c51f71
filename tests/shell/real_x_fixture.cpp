/*
 * Gives the real-X tests their shared tools: reading a SQLite file back as text rows, polling a
 * condition, and a fixture that starts its own X server, launches the program on it and drives it
 * through xdotool. SetUp must run first: it fills m_env, which every xdotool call and the
 * program's start use, and skips the test when no server starts. The helpers build on one another:
 * Windows and HasFocus ask xdotool, StartOn polls Windows, and ReturnOnTheBox and
 * ExitFromTheFileMenu poll both. TearDown kills a program still running and keeps the folder after
 * a failure.
 */
#include "real_x_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>

namespace realx {

// Every row of a query, each as its column texts joined by '|'.
Rows Query(const QString& path, const char* pszSql)
{
    Rows rows;
    // Polled for files the program has yet to write: not there yet is no row.
    if (!QFileInfo::exists(path))
        return rows;
    sqlite3* pDb = nullptr;
    // Read-write so tests can also prepare files with DELETE; without SQLITE_OPEN_CREATE a missing
    // file fails instead of being created empty.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle, so it is closed here too; closing a null
        // handle does nothing.
        sqlite3_close(pDb);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    // The program may be writing the file being polled: wait for its lock.
    sqlite3_busy_timeout(pDb, 20000);
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << pszSql << ": " << sqlite3_errmsg(pDb);
    } else {
        // A statement without result rows, such as DELETE, runs on the first step and adds
        // nothing. A row of 3 and a SQL NULL becomes "3|NULL".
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
    // Also reached when prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return rows;
}

int Count(const QString& path, const char* pszSql)
{
    // A file still to be written is polled for, not a failure.
    if (!QFile::exists(path))
        return -1;
    const Rows rows = Query(path, pszSql);
    // "SELECT COUNT(*)" gives one row such as "7", so 7. No row or several rows give -1, the same
    // as a missing file.
    return rows.size() == 1 ? std::atoi(rows[0].c_str()) : -1;
}

bool WaitFor(const std::function<bool()>& done, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // done() is checked before the clock, so a condition already true passes even with a zero
    // timeout. With 5000 ms it is tried about 50 times, and there is no last check after the time
    // runs out.
    while (!done()) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

}  // namespace realx

using realx::kStepTimeoutMs;
using realx::WaitFor;

void RealXTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // VELMORA_BUILD_BIN points at a build folder elsewhere; otherwise the program is looked for
    // beside the test binary.
    const char* bin = std::getenv("VELMORA_BUILD_BIN");
    const QString binDir =
            bin ? QString::fromLocal8Bit(bin) : QCoreApplication::applicationDirPath();
    m_strProgram = QDir(binDir).filePath(QStringLiteral("velmora"));
    ASSERT_TRUE(QFile::exists(m_strProgram)) << m_strProgram.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is missing (scripts/deps.sh installs it)";

    QString error;
    // GTEST_SKIP in SetUp skips the test body, so the test is skipped rather than failed.
    if (!m_x.Start(m_dir.path(), &error))
        GTEST_SKIP() << "no X server: " << error.toStdString();
    m_env = QProcessEnvironment::systemEnvironment();
    m_x.AddTo(m_env);
    // xcb and no WAYLAND_DISPLAY keep the program's windows on the test's own server, where
    // xdotool and the screenshots see them.
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Own settings, so the stored target is the default Veyra400.
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
    QDir().mkpath(Path("runtime"));
    // Qt expects XDG_RUNTIME_DIR to be owner-only (0700).
    QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
    // The X platform plugin runs system code the offscreen one never does;
    // the sanitizer build lets it off where it is not at fault.
    if (m_env.contains(QStringLiteral("ASAN_OPTIONS")))
        m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                     m_env.value(QStringLiteral("ASAN_OPTIONS")) +
                             QStringLiteral(":suppressions=" VELMORA_ASAN_SUPP));
}

void RealXTest::TearDown()
{
    // The screen as the failure left it, the program's windows still up.
    if (HasFailure())
        Screenshot("failure.png", 0);
    // Kills a program left running by a failed step, so the process does not outlive the test.
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    if (HasFailure() || qEnvironmentVariableIntValue("VELMORA_KEEP_TEST_DIR") != 0) {
        m_dir.setAutoRemove(false);
        std::cerr << "real X test: files kept in " << m_dir.path().toStdString() << "\n";
    }
}

QString RealXTest::Path(const char* pszName) const
{
    return m_dir.filePath(QString::fromLatin1(pszName));
}

std::optional<QString> RealXTest::Xdo(const QStringList& args, int nTimeoutMs)
{
    QProcess xdo;
    // m_env carries the test server's display, so xdotool acts there and not on any desktop
    // session.
    xdo.setProcessEnvironment(m_env);
    xdo.start(QStringLiteral("xdotool"), args);
    if (!xdo.waitForFinished(nTimeoutMs)) {
        xdo.kill();
        xdo.waitForFinished(10000);
        return std::nullopt;
    }
    if (xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0)
        return std::nullopt;
    // Trimmed, so a window id has no trailing newline and compares equal in HasFocus.
    return QString::fromLocal8Bit(xdo.readAllStandardOutput()).trimmed();
}

void RealXTest::Keys(const QStringList& keys)
{
    ASSERT_TRUE(Xdo(QStringList{QStringLiteral("key")} + keys)) << keys.join(u' ').toStdString();
}

QStringList RealXTest::Windows(const QString& titlePattern)
{
    const auto out =
            Xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(m_program.processId()),
                 QStringLiteral("--name"), titlePattern},
                10000);
    // --pid keeps other clients' windows out. A search that finds nothing makes xdotool fail,
    // which gives an empty list.
    return out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList{};
}

bool RealXTest::HasFocus(const QString& window)
{
    // Fails while the focus is nowhere in particular (pointer root).
    const auto focus = Xdo({QStringLiteral("getwindowfocus")}, 10000);
    return focus && *focus == window;
}

void RealXTest::Screenshot(const char* pszName, uint32_t window)
{
    QString error;
    if (!m_x.Display().isEmpty() && !m_x.SaveScreenshot(Path(pszName), window, &error))
        std::cerr << "screenshot " << pszName << ": " << error.toStdString() << "\n";
}

QString RealXTest::StartOn(const QString& db)
{
    m_program.setProcessEnvironment(m_env);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(m_strProgram, {db});
    EXPECT_TRUE(m_program.waitForStarted(kStepTimeoutMs));
    QString main;
    // Escaped and anchored, so "sample.dat" matches only that name. A title with "*" for unsaved
    // edits does not match.
    const QString pattern = QRegularExpression::escape(QFileInfo(db).fileName()) +
                            QStringLiteral(" - Zonteq Velmora 1\\.2\\.1$");
    WaitFor([&] {
        main = Windows(QStringLiteral("^") + pattern).value(0);
        // Stops waiting once the program has exited, so a crash at start returns an empty id at
        // once.
        return !main.isEmpty() || m_program.state() != QProcess::Running;
    });
    return main;
}

void RealXTest::ClickChannelRow(const QString& main, int nRowEighths)
{
    int nWidth = 0, nHeight = 0;
    ASSERT_TRUE(WindowSize(main, &nWidth, &nHeight));
    ASSERT_GT(nWidth, 400);
    ASSERT_GT(nHeight, 300);
    // With a 1000 by 800 window and nRowEighths 2, the click lands at (300, 200).
    ClickAt(main, nWidth * 3 / 10, nHeight * nRowEighths / 8);
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }))
            << "the main window did not take the keyboard";
}

void RealXTest::ReturnOnTheBox()
{
    QString box;
    ASSERT_TRUE(WaitFor([&] {
        // The main window's title carries the file name before the program's title, so only the
        // box matches this exact title.
        box = Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).value(0);
        return !box.isEmpty() && HasFocus(box);
    })) << "no box with the keyboard";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor(
            [&] { return Windows(QStringLiteral("^Zonteq Velmora 1\\.2\\.1$")).isEmpty(); }));
}

void RealXTest::DeleteClickedChannel()
{
    Keys({QStringLiteral("Delete")});
    ReturnOnTheBox();
}

void RealXTest::ExitFromTheFileMenu(const QString& main)
{
    Keys({QStringLiteral("alt+f")});
    ASSERT_TRUE(WaitFor([&] {
        // The File menu is taken to be any visible window of the program other than the main one.
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no File menu";
    Keys({QStringLiteral("x")});
}

QString RealXTest::WaitForFocusedWindow(const QString& titlePattern)
{
    QString window;
    WaitFor([&] {
        window = Windows(titlePattern).value(0);
        return !window.isEmpty() && HasFocus(window);
    });
    // Checks the focus again, so a wait that ran out returns an empty id.
    return HasFocus(window) ? window : QString();
}

bool RealXTest::WindowSize(const QString& window, int* pWidth, int* pHeight)
{
    const auto geometry =
            Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!geometry)
        return false;
    // The --shell output has lines such as "WIDTH=1024". When a line is missing, its output is
    // left as it was and true is still returned.
    for (const QString& line : geometry->split(u'\n')) {
        if (line.startsWith(QStringLiteral("WIDTH=")))
            *pWidth = line.mid(6).toInt();
        if (line.startsWith(QStringLiteral("HEIGHT=")))
            *pHeight = line.mid(7).toInt();
    }
    return true;
}

QImage RealXTest::Grab(const QString& window)
{
    const QString path = Path("grab.png");
    QString error;
    // A failed screenshot gives a null image; the callers treat it as nothing found yet.
    if (!m_x.SaveScreenshot(path, window.toUInt(), &error))
        return {};
    // Each grab overwrites grab.png. Converting to RGB32 gives one pixel format for the exact
    // colour comparisons.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

void RealXTest::ClickAt(const QString& window, int x, int y, int nClicks)
{
    QStringList args{
            QStringLiteral("mousemove"), QStringLiteral("--window"), window,
            QString::number(x),          QString::number(y),         QStringLiteral("click")};
    // Two clicks 80 ms apart make a double click.
    if (nClicks > 1)
        args << QStringLiteral("--repeat") << QString::number(nClicks) << QStringLiteral("--delay")
             << QStringLiteral("80");
    args << QStringLiteral("1");
    ASSERT_TRUE(Xdo(args)) << "click at " << x << "," << y;
}
