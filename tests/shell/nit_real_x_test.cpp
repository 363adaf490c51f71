// The NIT Edit screen at a real X server: a user presses "NIT Edit", drags
// the first satellite onto the third with the mouse, saves with Ctrl+S and
// quits from the File menu. The saved file then lists the two satellites
// exchanged in its SAT_seq order and nothing else changed.
//
// Where the buttons and rows are is read from what the screen shows (the
// navigation bar's colour, the shading of every second list row), as a user
// finds them by eye.
#include "real_x_fixture.h"
#include "sample_db.h"

#include <QColor>
#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace {

using realx::Query;
using realx::Rows;
using realx::WaitFor;

const QColor kNavBackground(222, 215, 206);
const QColor kRowShade(247, 245, 243);

// Every table but the order of the satellites.
const char* const kUntouched[] = {
        "SELECT SAT_ID, Name, posi_index, posi_index_org, position, position_org, added "
        "FROM SATInfo ORDER BY SAT_ID",
        "SELECT * FROM NITInfo ORDER BY NIT_ID",
        "SELECT * FROM ChannelInfo ORDER BY ch_id",
        "SELECT * FROM LNBInfo ORDER BY rowid",
        "SELECT * FROM FAVListInfo ORDER BY FAVList_ID",
};
const char* const kOrder = "SELECT SAT_ID FROM SATInfo ORDER BY SAT_seq";

struct Run {
    int begin;
    int end;  // one past the last
};

// Runs of rows in column x whose colour is (or, bMatch false, is not) c.
std::vector<Run> Runs(const QImage& image, int x, const QColor& c, bool bMatch, int yFrom = 0)
{
    std::vector<Run> runs;
    int nStart = -1;
    for (int y = yFrom; y <= image.height(); ++y) {
        const bool bIn = y < image.height() && (image.pixelColor(x, y) == c) == bMatch;
        if (bIn && nStart < 0)
            nStart = y;
        if (!bIn && nStart >= 0) {
            runs.push_back({nStart, y});
            nStart = -1;
        }
    }
    return runs;
}

// The centre of the navigation bar's second button ("NIT Edit"): the bar is
// the leftmost column painted in its colour, its buttons the tall runs of
// other colours in it.
std::optional<QPoint> NitEditButton(const QImage& image)
{
    const int x = 49;  // the middle of the 98-pixel bar
    const std::vector<Run> bar = Runs(image, x, kNavBackground, true);
    if (bar.empty())
        return std::nullopt;
    int nButtons = 0;
    for (const Run& run : Runs(image, x, kNavBackground, false, bar.front().begin)) {
        if (run.end - run.begin >= 45 && run.end - run.begin <= 70 && ++nButtons == 2)
            return QPoint(x, (run.begin + run.end) / 2);
    }
    return std::nullopt;
}

// The satellite list: the shaded second row of a list that ends within
// 216 pixels (the transponder list beside it is empty). Its column x and
// the row's top and height.
struct SatRows {
    int x;
    int top1;
    int height;
};
std::optional<SatRows> SatelliteRows(const QImage& image)
{
    for (int x = 98; x < std::min(image.width() - 300, 400); ++x) {
        const std::vector<Run> shaded = Runs(image, x, kRowShade, true);
        if (shaded.empty() || shaded.front().end - shaded.front().begin < 12)
            continue;
        // Inside the "ID" column, right of the one-digit number.
        const int nColumn = x + 20;
        const std::vector<Run> rows = Runs(image, nColumn, kRowShade, true);
        if (rows.size() < 2)
            return std::nullopt;
        const int nY = (rows[0].begin + rows[0].end) / 2;
        if (image.pixelColor(x + 260, nY) == kRowShade)
            return std::nullopt;  // still the channel list
        return SatRows{nColumn, rows[0].begin, rows[0].end - rows[0].begin};
    }
    return std::nullopt;
}

class NitRealXTest : public RealXTest {
protected:
    bool Mouse(const QString& window, const QStringList& actions)
    {
        return Xdo(QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window} +
                   actions)
                .has_value();
    }
    bool MoveTo(const QString& window, QPoint pt)
    {
        return Mouse(window, {QString::number(pt.x()), QString::number(pt.y())});
    }
};

TEST_F(NitRealXTest, DragTheFirstSatelliteOntoTheThirdAndSave)
{
    const QString db = Path("sample.dat");
    SampleDbOptions options;  // Veyra400, 8 satellites
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    std::vector<Rows> before;
    for (const char* pszSql : kUntouched)
        before.push_back(Query(db, pszSql));
    Rows expected = Query(db, kOrder);
    ASSERT_GE(expected.size(), 4u);
    std::swap(expected[0], expected[2]);

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const uint32_t nMain = main.toUInt();

    // "NIT Edit" on the navigation bar.
    std::optional<QPoint> button;
    ASSERT_TRUE(WaitFor([&] {
        button = NitEditButton(Grab(main));
        return button.has_value();
    })) << "no navigation bar";
    ClickAt(main, button->x(), button->y());
    std::optional<SatRows> rows;
    ASSERT_TRUE(WaitFor([&] {
        rows = SatelliteRows(Grab(main));
        return rows.has_value();
    })) << "no satellite list";
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); })) << "the window has no keyboard";
    Screenshot("nit_screen.png", nMain);

    // Press on the first row, move past the drag distance, and let go in
    // the third row just above the fourth: the first and the third change
    // places.
    const int x = rows->x;
    const int h = rows->height;
    const QPoint first(x, rows->top1 - h / 2);
    const QPoint third(x, rows->top1 + 2 * h - 3);
    ASSERT_TRUE(MoveTo(main, first));
    ASSERT_TRUE(Xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(MoveTo(main, first + QPoint(15, 0)));
    ASSERT_TRUE(MoveTo(main, first + QPoint(10, h)));
    ASSERT_TRUE(MoveTo(main, third));
    ASSERT_TRUE(Xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));

    // Ctrl+S writes the order into the file.
    Keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(WaitFor([&] { return Query(db, kOrder) == expected; }))
            << "the file does not show the exchange";
    Screenshot("after_drop.png", nMain);

    // File > Exit; nothing is unsaved, so nothing holds the program up.
    ExitFromTheFileMenu(main);
    ASSERT_TRUE(m_program.waitForFinished(realx::kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);

    EXPECT_EQ(Query(db, kOrder), expected);
    for (size_t i = 0; i < std::size(kUntouched); ++i)
        EXPECT_EQ(Query(db, kUntouched[i]), before[i]) << kUntouched[i];
}

}  // namespace
