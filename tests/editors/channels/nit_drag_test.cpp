// Dragging satellites with the mouse (synthetic press, moves and release):
// where a drop lands (the 10-pixel rule down and up, on itself), automatic
// scrolling on the first and last visible rows, several satellites at once,
// drops elsewhere, and a failing exchange. Every drop is checked against the
// file's SAT_seq order.
#include "nit_view_fixture.h"

#include <QWindow>

#include <algorithm>
#include <functional>
#include <set>

namespace {

const QString kCanceled = QStringLiteral("Error! Your job is canceled.");

// Generous: a loaded machine may run the 33 ms timers late.
constexpr int kWaitMs = 30000;

bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, kWaitMs);
}

// Where in a row the pointer is released.
enum class Spot { Top, Centre, Bottom };

class NitDragTest : public NitViewFixture {
protected:
    void Open(int nSatellites, QSize size)
    {
        SampleDbOptions options = WithChannels(30);
        options.satellites = nSatellites;
        options.tpsPerSatellite = 2;
        OpenSample(SampleTarget::Veyra400, options);
        MakeView(nullptr, size);
        ASSERT_GT(Sats().GetRowRect(0).height(), 12);  // the 10-pixel rule needs room
    }

    QPoint At(int nRow, Spot spot) const
    {
        const QRect rc = Sats().GetRowRect(nRow);
        const int nY = spot == Spot::Top      ? rc.top() + 2
                       : spot == Spot::Bottom ? rc.bottom() - 2
                                              : rc.center().y();
        return QPoint(60, nY);
    }

    // Mouse events go in where the window system puts them, at the
    // top-level window, so that Qt hands them to the widget holding the
    // mouse capture as it does for a real mouse.
    QWindow* Window() const { return m_pView->window()->windowHandle(); }
    QPoint InWindow(QWidget* pWidget, const QPoint& pt) const
    {
        return pWidget->mapTo(m_pView->window(), pt);
    }
    void Press(QWidget* pWidget, const QPoint& pt)
    {
        QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(pWidget, pt));
    }
    void MoveTo(QWidget* pWidget, const QPoint& pt)
    {
        QTest::mouseMove(Window(), InWindow(pWidget, pt));
    }
    void ReleaseAt(QWidget* pWidget, const QPoint& pt)
    {
        MoveTo(pWidget, pt);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(pWidget, pt));
        EXPECT_FALSE(m_pView->IsDragging());
    }

    // Press on a row and move past the drag threshold: the drag begins.
    void BeginDrag(int nRow)
    {
        const QPoint pt = At(nRow, Spot::Centre);
        Press(Sats().viewport(), pt);
        MoveTo(Sats().viewport(), pt + QPoint(20, 0));
        ASSERT_TRUE(m_pView->IsDragging());
    }

    // The list order after a drop, from the order before and the rows
    // each place now takes its satellite from.
    static std::vector<int> Reordered(const std::vector<int>& before,
                                      const std::vector<std::pair<int, int>>& moves)
    {
        std::vector<int> after = before;
        for (auto [nTo, nFrom] : moves)
            after[nTo] = before[nFrom];
        return after;
    }

    // The file holds the same sequence numbers, none parked at 2000, in
    // the order the list shows.
    void ExpectFileOrder(const std::vector<int>& expected, const std::set<int>& seqsBefore)
    {
        EXPECT_EQ(ListedSatIds(), expected);
        EXPECT_EQ(SatIdsBySeq(), expected);
        std::set<int> seqs;
        for (const auto& row : Rows("SELECT SAT_seq FROM SATInfo"))
            seqs.insert(std::stoi(row[0]));
        EXPECT_EQ(seqs, seqsBefore);
        ExpectSatListMatchesTheFile();
        EXPECT_EQ(sqlite3_get_autocommit(g_db), 1);
    }

    static std::set<int> Seqs()
    {
        std::set<int> seqs;
        for (const auto& row : Rows("SELECT SAT_seq FROM SATInfo"))
            seqs.insert(std::stoi(row[0]));
        return seqs;
    }

    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int r = Sats().GetNextSelectedRow(-1); r >= 0; r = Sats().GetNextSelectedRow(r))
            rows.push_back(r);
        return rows;
    }
};

TEST_F(NitDragTest, OneSatelliteChangesPlacesWithTheRowItLandsOn)
{
    struct Case {
        const char* what;
        int drag;
        int release;
        Spot spot;
        int exchangedWith;  // -1: nothing changes
    };
    const Case cases[] = {
            // Downwards the row under a point 10 pixels lower counts, and a
            // drop below the start takes the row before it.
            {"down, more than 10 px above the next row", 0, 3, Spot::Top, 2},
            {"down, less than 10 px above the next row", 0, 3, Spot::Bottom, 3},
            {"up onto the first row", 3, 0, Spot::Centre, 0},
            {"up, anywhere in the row", 5, 2, Spot::Bottom, 2},
            {"onto itself", 2, 2, Spot::Centre, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(8, QSize(700, 400));
        ClickSat(c.drag);
        ASSERT_GT(Tps().GetItemCount(), 0);
        g_bModified = 0;
        const std::vector<int> before = ListedSatIds();
        const std::set<int> seqs = Seqs();

        BeginDrag(c.drag);
        MoveTo(Sats().viewport(), At(c.release, Spot::Centre));
        // Row 0 is the first visible row, and the list cannot scroll up.
        EXPECT_FALSE(m_pView->IsScrollingUp());
        EXPECT_FALSE(m_pView->IsScrollingDown());
        ReleaseAt(Sats().viewport(), At(c.release, c.spot));

        if (c.exchangedWith < 0) {
            ExpectFileOrder(before, seqs);
            EXPECT_EQ(g_bModified, 0);
        } else {
            ExpectFileOrder(
                    Reordered(before, {{c.drag, c.exchangedWith}, {c.exchangedWith, c.drag}}),
                    seqs);
            EXPECT_EQ(g_bModified, 1);
            EXPECT_EQ(SelectedRows(), std::vector<int>{c.exchangedWith});
        }
        EXPECT_EQ(Tps().GetItemCount(), 0);  // until a satellite is clicked again
        EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
        m_pView.reset();
    }
}

TEST_F(NitDragTest, RestingOnTheLastVisibleRowScrollsDownToTheEnd)
{
    Open(40, QSize(700, 300));
    const int nPerPage = Sats().GetCountPerPage();
    const int nCount = Sats().GetItemCount();
    ASSERT_LT(nPerPage + 10, nCount);
    const std::vector<int> before = ListedSatIds();
    const std::set<int> seqs = Seqs();

    BeginDrag(0);
    MoveTo(Sats().viewport(), At(nPerPage - 1, Spot::Centre));
    EXPECT_TRUE(m_pView->IsScrollingDown());
    // It scrolls until the last row shows, then stops by itself.
    ASSERT_TRUE(WaitFor([&] { return !m_pView->IsScrollingDown(); }));
    EXPECT_EQ(Sats().GetTopIndex(), nCount - nPerPage);

    // Moving off the edge row stops nothing more; the drop lands on a row
    // that was out of sight when the drag began.
    const int nTarget = Sats().GetTopIndex() + nPerPage / 2;
    MoveTo(Sats().viewport(), At(nTarget, Spot::Centre));
    EXPECT_FALSE(m_pView->IsScrollingDown());
    ReleaseAt(Sats().viewport(), At(nTarget, Spot::Bottom));
    ExpectFileOrder(Reordered(before, {{0, nTarget}, {nTarget, 0}}), seqs);
}

TEST_F(NitDragTest, RestingOnTheFirstVisibleRowScrollsUpUntilThePointerMoves)
{
    Open(40, QSize(700, 300));
    const int nCount = Sats().GetItemCount();
    Sats().EnsureRowVisible(nCount - 1);
    const int nTop = Sats().GetTopIndex();
    ASSERT_GT(nTop, 10);
    const std::vector<int> before = ListedSatIds();
    const std::set<int> seqs = Seqs();

    const int nDrag = nCount - 1;
    BeginDrag(nDrag);
    MoveTo(Sats().viewport(), At(nTop, Spot::Centre));
    EXPECT_TRUE(m_pView->IsScrollingUp());
    // Far enough for the middle of the list to hold rows that were out of
    // sight when the drag began.
    const int nPerPage = Sats().GetCountPerPage();
    ASSERT_TRUE(WaitFor([&] { return Sats().GetTopIndex() <= nTop - nPerPage / 2 - 2; }));
    // The next move away from the edge stops the scrolling there.
    const QPoint ptMiddle(60, Sats().viewport()->height() / 2);
    MoveTo(Sats().viewport(), ptMiddle);
    EXPECT_FALSE(m_pView->IsScrollingUp());
    const int nTarget = Sats().RowAt(ptMiddle);
    ASSERT_LT(nTarget, nTop);  // out of sight when the drag began
    ReleaseAt(Sats().viewport(), ptMiddle);
    ExpectFileOrder(Reordered(before, {{nDrag, nTarget}, {nTarget, nDrag}}), seqs);
}

TEST_F(NitDragTest, SeveralSatellitesTakeConsecutiveRowsAndTheOthersTheirPlaces)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        int press;  // one of the selected rows
        int release;
        Spot spot;
        std::vector<std::pair<int, int>> moves;  // {to, from}
    };
    const Case cases[] = {
            {"two down onto two others",
             {1, 2},
             1,
             5,
             Spot::Bottom,
             {{5, 1}, {6, 2}, {1, 5}, {2, 6}}},
            {"three up, overlapping their own rows",
             {0, 2, 3},
             3,
             1,
             Spot::Centre,
             {{1, 0}, {2, 2}, {3, 3}, {0, 1}}},
            {"two below the last row: the last two rows",
             {2, 4},
             4,
             -1,
             Spot::Centre,
             {{6, 2}, {7, 4}, {2, 6}, {4, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(8, QSize(700, 400));
        const std::vector<int> before = ListedSatIds();
        const std::set<int> seqs = Seqs();
        Sats().clearSelection();
        for (int r : c.selected)
            Sats().SetRowSelected(r, true);

        BeginDrag(c.press);
        EXPECT_EQ(SelectedRows(), c.selected);  // the press kept them all
        const QPoint ptRelease =
                c.release >= 0
                        ? At(c.release, c.spot)
                        : QPoint(60, Sats().GetRowRect(Sats().GetItemCount() - 1).bottom() + 30);
        ASSERT_LT(ptRelease.y(), Sats().viewport()->height());
        ReleaseAt(Sats().viewport(), ptRelease);

        const std::vector<int> after = Reordered(before, c.moves);
        ExpectFileOrder(after, seqs);
        std::vector<int> sorted = after;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all = before;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(sorted, all);  // nobody lost, nobody twice
        // The dragged satellites stay selected where they landed.
        std::vector<int> landed;
        for (int r : SelectedRows())
            landed.push_back(Sats().GetItemData(r));
        std::vector<int> dragged;
        for (int r : c.selected)
            dragged.push_back(before[r]);
        EXPECT_EQ(landed, dragged);
        m_pView.reset();
    }
}

TEST_F(NitDragTest, APressOnOneOfSeveralSelectedRowsWithoutADragSelectsItAlone)
{
    Open(8, QSize(700, 400));
    Sats().SetRowSelected(1, true);
    Sats().SetRowSelected(4, true);
    Press(Sats().viewport(), At(4, Spot::Centre));
    ReleaseAt(Sats().viewport(), At(4, Spot::Centre));
    EXPECT_EQ(SelectedRows(), std::vector<int>{4});
    EXPECT_EQ(Tps().GetItemData(0),
              std::stoi(Text("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = " +
                             std::to_string(Sats().GetItemData(4)) + " ORDER BY rowid")));
}

TEST_F(NitDragTest, ADropOutsideTheSatelliteListChangesNothing)
{
    Open(8, QSize(700, 400));
    ClickSat(3);
    const auto before = Table("SATInfo");
    const std::vector<int> listed = ListedSatIds();
    g_bModified = 0;

    BeginDrag(0);
    const QPoint ptTp(40, Tps().GetRowRect(0).center().y());
    MoveTo(Tps().viewport(), ptTp);
    ReleaseAt(Tps().viewport(), ptTp);
    EXPECT_EQ(Table("SATInfo"), before);
    EXPECT_EQ(ListedSatIds(), listed);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_GT(Tps().GetItemCount(), 0);  // not a drop: the transponders stay
}

TEST_F(NitDragTest, AFailingExchangeRollsTheWholeDropBack)
{
    Open(8, QSize(700, 400));
    const auto before = Table("SATInfo");
    // The second exchange of the drop cannot park its satellite.
    Sql("CREATE TRIGGER refuse_park BEFORE UPDATE OF SAT_seq ON SATInfo "
        "WHEN NEW.SAT_seq = 2000 AND OLD.SAT_ID = " +
        std::to_string(Sats().GetItemData(2)) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Sats().clearSelection();
    Sats().SetRowSelected(1, true);
    Sats().SetRowSelected(2, true);
    g_bModified = 0;

    BeginDrag(1);
    ReleaseAt(Sats().viewport(), At(5, Spot::Bottom));
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_EQ(Table("SATInfo"), before);
    ExpectSatListMatchesTheFile();
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(sqlite3_get_autocommit(g_db), 1);
}

}  // namespace
