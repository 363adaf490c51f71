// The LNB screen and the Setting dialog at a real X server, used with the
// mouse and the keyboard: a new LNB slot filled through the Edit LNB
// dialog, saved with SAVE and Ctrl+S; a banner time-out changed in Main
// Menu Setting and kept by answering Yes to the save prompt at quit. The
// file is read back with SQLite each time.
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

using realx::Count;
using realx::WaitFor;

const QColor kNavBackground(222, 215, 206);
const QColor kListGrid(226, 216, 208);
constexpr int kNavCentre = 49;  // the navigation bar is 98 pixels wide

// The navigation bar's buttons as vertical ranges (top, bottom): the
// pictures down the middle of the bar, below the toolbar.
std::vector<std::pair<int, int>> NavButtons(const QImage& image)
{
    std::vector<std::pair<int, int>> buttons;
    int y = 0;
    while (y < image.height() && image.pixelColor(kNavCentre, y) != kNavBackground)
        ++y;  // menu bar and toolbar
    int nStart = -1, nLast = -1;
    for (; y < image.height(); ++y) {
        if (image.pixelColor(kNavCentre, y) == kNavBackground)
            continue;
        if (nStart >= 0 && y - nLast > 6) {
            if (nLast - nStart >= 25)
                buttons.emplace_back(nStart, nLast);
            nStart = -1;
        }
        if (nStart < 0)
            nStart = y;
        nLast = y;
    }
    if (nStart >= 0 && nLast - nStart >= 25)
        buttons.emplace_back(nStart, nLast);
    return buttons;
}

// The slot list's grid: the line under its header and the line under its
// last row, and where they start; false while no row is drawn.
struct Grid {
    int nTop = -1;
    int nBottom = -1;
    int nLeft = -1;
};

Grid ListGrid(const QImage& image)
{
    Grid grid;
    for (int y = 0; y < image.height(); ++y) {
        int nRun = 0;
        for (int x = kNavCentre * 2; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == kListGrid) {
                if (++nRun == 200) {
                    grid.nTop = grid.nTop < 0 ? y : grid.nTop;
                    grid.nBottom = y;
                    grid.nLeft = x - nRun + 1;
                }
            } else {
                nRun = 0;
            }
        }
    }
    return grid;
}

}  // namespace

class LnbOptionsRealXTest : public RealXTest {
protected:
    // Starts the program on a fresh sample database and gives its main
    // window the keyboard with a click into the channel list.
    void Start()
    {
        m_db = Path("sample.dat");
        std::string error;
        ASSERT_TRUE(WriteSampleDb(QFile::encodeName(m_db).toStdString(), SampleDbOptions{}, &error))
                << error;
        m_main = StartOn(m_db);
        ASSERT_FALSE(m_main.isEmpty()) << "no main window";
        ClickChannelRow(m_main);
    }

    // Clicks navigation button n (0 Channel Edit ... 3 Setting).
    void PressNavButton(size_t n)
    {
        std::vector<std::pair<int, int>> buttons;
        ASSERT_TRUE(WaitFor([&] {
            buttons = NavButtons(Grab(m_main));
            return buttons.size() == 4;
        })) << "navigation bar not found";
        ClickAt(m_main, kNavCentre, (buttons[n].first + buttons[n].second) / 2);
    }

    // Ends the program from the File menu; answers a save prompt with Yes.
    void Quit(bool bExpectPrompt)
    {
        ExitFromTheFileMenu(m_main);
        if (bExpectPrompt)
            ReturnOnTheBox();
        ASSERT_TRUE(m_program.waitForFinished(realx::kStepTimeoutMs)) << "the program did not end";
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    QString m_db;
    QString m_main;
};

TEST_F(LnbOptionsRealXTest, NewLnbSlotSavedWithSaveAndCtrlS)
{
    Start();
    const int nRowsBefore = Count(m_db, "SELECT COUNT(*) FROM LNBInfo WHERE Tuner_ID = 0");
    ASSERT_GT(nRowsBefore, 0);
    PressNavButton(2);  // "LNB Edit"

    // The slot list of Tuner1, one row per slot in use.
    Grid grid;
    ASSERT_TRUE(WaitFor([&] {
        grid = ListGrid(Grab(m_main));
        return grid.nBottom > grid.nTop;
    })) << "no LNB list";
    Screenshot("lnb_screen.png", m_main.toUInt());
    const int nRowHeight = (grid.nBottom - grid.nTop - 1) / nRowsBefore;
    ASSERT_GT(nRowHeight, 8);

    // A click on the first row, Shift+Tab to the switch type, Up: one more
    // slot, free.
    ClickAt(m_main, grid.nLeft + 40, grid.nTop + nRowHeight / 2);
    Keys({QStringLiteral("shift+Tab"), QStringLiteral("Up")});
    const int nOldBottom = grid.nBottom;
    ASSERT_TRUE(WaitFor([&] {
        grid = ListGrid(Grab(m_main));
        return grid.nBottom >= nOldBottom + nRowHeight;
    })) << "the switch type did not add a row";

    // Double click on the free slot: the Edit LNB dialog, filled from the
    // keyboard: the first satellite, KU_LNB at 10750, DiSEqC 1.0 port B,
    // no DiSEqC 1.1, 22 kHz ON, the first transponder; Return for OK.
    ClickAt(m_main, grid.nLeft + 40, grid.nBottom - 2 - nRowHeight / 2, 2);
    const QString dialog = WaitForFocusedWindow(QStringLiteral("^Edit LNB$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no Edit LNB dialog with the keyboard";
    Keys({QStringLiteral("Down"), QStringLiteral("Tab"),  QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("Tab"),  QStringLiteral("ctrl+a"),
          QStringLiteral("1"),    QStringLiteral("0"),    QStringLiteral("7"),
          QStringLiteral("5"),    QStringLiteral("0"),    QStringLiteral("Tab"),
          QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Tab"),  QStringLiteral("Down"), QStringLiteral("Tab"),
          QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Tab"),
          QStringLiteral("Down")});
    Screenshot("edit_lnb.png", dialog.toUInt());
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] { return Windows(QStringLiteral("^Edit LNB$")).isEmpty(); }))
            << "the dialog stayed open";
    ASSERT_TRUE(WaitFor([&] { return HasFocus(m_main); }));

    // Tab from the list to SAVE, Space presses it; Ctrl+S saves the file.
    Keys({QStringLiteral("Tab"), QStringLiteral("space")});
    Keys({QStringLiteral("ctrl+s")});
    const char* const kNewRow =
            "SELECT COUNT(*) FROM LNBInfo WHERE Tuner_ID = 0 AND SAT_ID = "
            "(SELECT SAT_ID FROM SATInfo ORDER BY SAT_seq LIMIT 1) AND lo_freq = 10750 AND "
            "lo_freq_high = 10750 AND lnb_type = 1 AND diseqc10 = 2 AND diseqc11 = 0 AND "
            "tone22k = 1 AND tp_nit_id > 0";
    EXPECT_TRUE(WaitFor([&] { return Count(m_db, kNewRow) == 1; })) << "the file has no new row";
    Screenshot("lnb_saved.png", m_main.toUInt());
    EXPECT_EQ(Count(m_db, "SELECT COUNT(*) FROM LNBInfo WHERE Tuner_ID = 0"), nRowsBefore + 1);
    Quit(false);
}

TEST_F(LnbOptionsRealXTest, BannerTimeOutKeptThroughTheSavePrompt)
{
    Start();
    const char* const kBanner = "SELECT banner_timeout FROM OptionInfo WHERE option_id = 1";
    const int nBefore = Count(m_db, kBanner);
    ASSERT_GE(nBefore, 2);
    ASSERT_LT(nBefore, 10);
    PressNavButton(3);  // "Setting"

    // The page tabs have the keyboard; Tab to "Aspect Ratio ", Tab to
    // "Banner Time Out", Down for the next entry, Return for OK.
    const QString dialog = WaitForFocusedWindow(QStringLiteral("^Main Menu Setting$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no Main Menu Setting dialog with the keyboard";
    Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Down")});
    Screenshot("setting.png", dialog.toUInt());
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] { return Windows(QStringLiteral("^Main Menu Setting$")).isEmpty(); }))
            << "the dialog stayed open";
    ASSERT_TRUE(WaitFor([&] { return HasFocus(m_main); }));
    // Written to the working copy only, so far.
    EXPECT_EQ(Count(m_db, kBanner), nBefore);

    Quit(true);
    EXPECT_EQ(Count(m_db, kBanner), nBefore + 1);
}
