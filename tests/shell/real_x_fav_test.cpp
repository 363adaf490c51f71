// The velmora program at a real X server, driven with real input events
// (xdotool through the XTEST extension): a user clicks a channel, extends
// the selection to three rows with Shift+Down, drags them with the mouse
// onto the selected favourite group, saves with Ctrl+S and quits from the
// File menu. The saved file then holds the three channels in that group.
//
// The group's row is found on a screenshot: the selected item of the group
// tree is the one row painted in the highlight colour. Skipped only when no
// X server can be started; a failing run keeps its folder and names it.
#include "real_x_fixture.h"
#include "sample_db.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using realx::kStepTimeoutMs;
using realx::WaitFor;

std::vector<std::string> Query(const QString& path, const std::string& strSql)
{
    return realx::Query(path, strSql.c_str());
}

using FavRealXTest = RealXTest;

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

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    QSize size;
    ASSERT_TRUE(WindowSize(main, &size.rwidth(), &size.rheight()));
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
        const QImage shot = Grab(main);
        yGroup = shot.isNull() ? -1 : HighlightedRowAt(shot, xGroup);
        return yGroup > 0;
    })) << "no selected group in the tree";

    // Press on the first selected channel and drag to the group. The press
    // is well away from the click that selected the row: a press there
    // within the double-click time is a double click, which opens Edit
    // Channel (on a fast machine the steps above take less than that).
    const int xPress = xChannel + 40;
    QStringList drag{
            QStringLiteral("mousemove"), QStringLiteral("--window"), main,
            QString::number(xPress),     QString::number(yChannel),  QStringLiteral("mousedown"),
            QStringLiteral("1")};
    for (int nStep = 1; nStep <= 10; ++nStep) {
        const int x = xPress + (xGroup - xPress) * nStep / 10;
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
    ExitFromTheFileMenu(main);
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
