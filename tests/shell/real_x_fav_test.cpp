// The velmora program at a real X server, driven with real input events
// (xdotool through the XTEST extension): a user clicks a channel, extends
// the selection to three rows with Shift+Down, drags them with the mouse
// onto the selected favourite group, saves with Ctrl+S and quits from the
// File menu. The saved file then holds the three channels in that group.
//
// The group's row is found on a screenshot: the selected item of the group
// tree is the one row painted in the highlight colour. Skipped only when no
// X server can be started; a failing run keeps its folder and names it.
#include "sample_db.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kStepTimeoutMs = 60000;

// Every row of a query, each as its column texts joined by '|'.
std::vector<std::string> Query(const QString& path, const std::string& strSql)
{
    std::vector<std::string> rows;
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(pDb);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << strSql << ": " << sqlite3_errmsg(pDb);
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

class FavRealXTest : public testing::Test {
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
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        QDir().mkpath(Path("runtime"));
        QFile::setPermissions(Path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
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

    void Keys(const QStringList& keys)
    {
        ASSERT_TRUE(Xdo(QStringList{QStringLiteral("key")} + keys))
                << keys.join(u' ').toStdString();
    }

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
        const auto focus = Xdo({QStringLiteral("getwindowfocus")}, 10000);
        return focus && *focus == window;
    }

    void Screenshot(const char* pszName, uint32_t window)
    {
        QString error;
        if (!m_x.Display().isEmpty() && !m_x.SaveScreenshot(Path(pszName), window, &error))
            std::cerr << "screenshot " << pszName << ": " << error.toStdString() << "\n";
    }

    QSize WindowSize(const QString& window)
    {
        const auto geometry =
                Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QSize size;
        for (const QString& line : geometry.value_or(QString()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("WIDTH=")))
                size.setWidth(line.mid(6).toInt());
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                size.setHeight(line.mid(7).toInt());
        }
        return size;
    }

    QTemporaryDir m_dir;
    XServer m_x;
    QProcessEnvironment m_env;
    QString m_strProgram;
    QProcess m_program;
};

// The middle of the one run of highlight-coloured pixels in column x of a
// screenshot (a saturated blue: the selected row), or -1.
int HighlightedRowAt(const QImage& image, int x)
{
    int nFirst = -1;
    int nLast = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > c.red() + 60 && c.blue() > 120) {
            if (nFirst < 0)
                nFirst = y;
            nLast = y;
        }
    }
    return nFirst < 0 || nLast - nFirst > 60 ? -1 : (nFirst + nLast) / 2;
}

TEST_F(FavRealXTest, DragThreeChannelsOntoAGroupAndSave)
{
    const QString db = Path("fav.dat");
    SampleDbOptions options;  // Veyra400, 200 channels, 4 groups
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    // The group the tree selects first, emptied so that every channel can go in.
    const std::string strGroup =
            Query(db, "SELECT FAVGRP_ID FROM FAVGRPInfo ORDER BY FAVGRP_Seq LIMIT 1").at(0);
    Query(db, "DELETE FROM FAVListInfo WHERE FAVGRP_ID = " + strGroup);
    const std::string strOthers =
            "SELECT * FROM FAVListInfo WHERE FAVGRP_ID <> " + strGroup + " ORDER BY FAVList_ID";
    const auto others = Query(db, strOthers);

    m_program.setProcessEnvironment(m_env);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(m_strProgram, {db});
    ASSERT_TRUE(m_program.waitForStarted(kStepTimeoutMs));
    QString main;
    ASSERT_TRUE(WaitFor([&] {
        main = Windows(QStringLiteral("^fav\\.dat - Zonteq Velmora 1\\.2\\.1$")).value(0);
        return !main.isEmpty() || m_program.state() != QProcess::Running;
    }));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const QSize size = WindowSize(main);
    ASSERT_GT(size.width(), 900);
    ASSERT_GT(size.height(), 300);

    // A click on a channel, then Shift+Down twice: three rows selected.
    const int xChannel = 300;
    const int yChannel = size.height() / 4;
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                     QString::number(xChannel), QString::number(yChannel), QStringLiteral("click"),
                     QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }))
            << "the main window did not take the keyboard";
    Keys({QStringLiteral("shift+Down"), QStringLiteral("shift+Down")});

    // The selected group's row, near the right edge of the group tree.
    const int xGroup = size.width() - 30;
    int yGroup = -1;
    ASSERT_TRUE(WaitFor([&] {
        Screenshot("before_drag.png", main.toUInt());
        const QImage shot(Path("before_drag.png"));
        yGroup = shot.isNull() ? -1 : HighlightedRowAt(shot, xGroup);
        return yGroup > 0;
    })) << "no selected group in the tree";

    // Press on the first selected channel and drag to the group.
    QStringList drag{
            QStringLiteral("mousemove"), QStringLiteral("--window"), main,
            QString::number(xChannel),   QString::number(yChannel),  QStringLiteral("mousedown"),
            QStringLiteral("1")};
    for (int nStep = 1; nStep <= 10; ++nStep) {
        const int x = xChannel + (xGroup - xChannel) * nStep / 10;
        const int y = yChannel + (yGroup - yChannel) * nStep / 10;
        drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
             << QStringLiteral("--window") << main << QString::number(x) << QString::number(y);
    }
    drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    ASSERT_TRUE(Xdo(drag));

    // Ctrl+S saves the working copy over the file.
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); })) << "the keyboard left the main window";
    const std::string strCount = "SELECT count(*) FROM FAVListInfo WHERE FAVGRP_ID = " + strGroup;
    ASSERT_TRUE(WaitFor([&] {
        Keys({QStringLiteral("ctrl+s")});
        return WaitFor([&] { return Query(db, strCount) != std::vector<std::string>{"0"}; }, 5000);
    })) << "the file holds no new entry of the group";
    Screenshot("saved.png", main.toUInt());

    // File > Exit; nothing is unsaved.
    Keys({QStringLiteral("alt+f")});
    ASSERT_TRUE(WaitFor([&] {
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no File menu";
    Keys({QStringLiteral("x")});
    ASSERT_TRUE(m_program.waitForFinished(kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);

    // Three channels of consecutive numbers, in list order, named as the
    // channels are; the other groups as they were.
    const auto entries =
            Query(db, "SELECT c.ch_order, f.Name = c.name FROM FAVListInfo f JOIN ChannelInfo c "
                      "ON c.ch_id = f.CH_ID WHERE f.FAVGRP_ID = " +
                              strGroup + " ORDER BY f.favlist_seq");
    ASSERT_EQ(entries.size(), 3u);
    const int nFirst = std::stoi(entries[0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries[static_cast<size_t>(i)], std::to_string(nFirst + i) + "|1");
    EXPECT_EQ(Query(db, strOthers), others);
}

}  // namespace
