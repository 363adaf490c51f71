// The drag helper driven with synthetic mouse events through the windows'
// own event path: the mouse captured for the owner, the image following the
// pointer, the window under the pointer found by position, the autoscroll
// timers, and the drop.
#include "framework/drag_helper.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using framework::DragHelper;
using framework::DragTarget;

constexpr int kGenerousMs = 20000;

std::string Name(const DragTarget& target)
{
    return target.pWindow ? target.pWindow->objectName().toStdString() : std::string("<none>");
}

// Stands for a view: records what the helper tells it, and whether the
// drag image was showing at the time.
class RecordingClient : public framework::DragClient {
public:
    framework::DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers) override
    {
        Log("press");
        m_ptPress = pt;
        return m_press;
    }
    void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal) override
    {
        Log("start");
        m_ptStart = ptPress;
        if (m_onStart)
            m_onStart(ptGlobal);
    }
    bool OnSourceClick(const QPoint& ptPress) override
    {
        Log("click");
        m_ptClick = ptPress;
        return m_bTakeClick;
    }
    void OnDragLeave(const DragTarget& previous) override { Log("leave " + Name(previous)); }
    void OnDragOver(const DragTarget& target) override
    {
        Log("over " + Name(target));
        m_lastOver = target;
        if (m_onOver)
            m_onOver(target);
    }
    void OnDragScroll(int nTimerId) override { Log("scroll " + std::to_string(nTimerId)); }
    void OnDrop(const DragTarget& target) override
    {
        Log("drop " + Name(target));
        m_drop = target;
        m_bGrabbedAtDrop = QWidget::mouseGrabber() != nullptr;
    }

    void Log(const std::string& strEntry)
    {
        m_log.push_back(strEntry);
        m_imageShown.push_back(m_pHelper && m_pHelper->ImageWindow() &&
                               m_pHelper->ImageWindow()->isVisible());
    }
    int Count(const std::string& strEntry) const
    {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), strEntry));
    }

    DragHelper* m_pHelper = nullptr;
    framework::DragPress m_press = framework::DragPress::kNone;
    bool m_bTakeClick = false;
    std::function<void(const QPoint&)> m_onStart;
    QPoint m_ptPress;
    QPoint m_ptStart;
    QPoint m_ptClick;
    std::function<void(const DragTarget&)> m_onOver;
    std::vector<std::string> m_log;
    std::vector<bool> m_imageShown;
    DragTarget m_lastOver;
    DragTarget m_drop;
    bool m_bGrabbedAtDrop = true;
};

// Counts the mouse events that get past the helper to a widget.
class MouseCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        m_nPresses += pEvent->type() == QEvent::MouseButtonPress ? 1 : 0;
        m_nMoves += pEvent->type() == QEvent::MouseMove ? 1 : 0;
        m_nReleases += pEvent->type() == QEvent::MouseButtonRelease ? 1 : 0;
        return false;
    }
    int m_nPresses = 0;
    int m_nMoves = 0;
    int m_nReleases = 0;
};

// Two top-level windows side by side: the view that drags (a list in it)
// and another window with a tree, a long list and a label.
class DragHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source.setObjectName(QStringLiteral("view"));
        m_pStartList = new QListWidget(&m_source);
        m_pStartList->setObjectName(QStringLiteral("startList"));
        for (int i = 0; i < 5; ++i)
            m_pStartList->addItem(QStringLiteral("row %1").arg(i));
        (new QVBoxLayout(&m_source))->addWidget(m_pStartList);
        m_source.setGeometry(20, 40, 200, 200);

        m_other.setObjectName(QStringLiteral("other"));
        auto* pLayout = new QVBoxLayout(&m_other);
        m_pTree = new QTreeWidget;
        m_pTree->setObjectName(QStringLiteral("tree"));
        m_pTree->header()->setObjectName(QStringLiteral("treeHeader"));
        for (int i = 0; i < 3; ++i)
            m_pTree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("group %1").arg(i)}));
        m_pLongList = new QListWidget;
        m_pLongList->setObjectName(QStringLiteral("longList"));
        for (int i = 0; i < 200; ++i)
            m_pLongList->addItem(QStringLiteral("entry %1").arg(i));
        m_pLongList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pLabel = new QLabel(QStringLiteral("text"));
        m_pLabel->setObjectName(QStringLiteral("label"));
        pLayout->addWidget(m_pTree);
        pLayout->addWidget(m_pLongList);
        pLayout->addWidget(m_pLabel);
        m_other.setGeometry(300, 40, 260, 400);

        m_source.show();
        m_other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_source));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other));
        m_client.m_pHelper = &m_helper;
    }

    void TearDown() override { m_helper.Cancel(); }

    static QPixmap Image()
    {
        QPixmap image(40, 16);
        image.fill(Qt::green);
        return image;
    }

    // Where a widget's point is on the screen.
    static QPoint Global(QWidget* pWidget, QPoint pt) { return pWidget->mapToGlobal(pt); }

    // Presses the left button on the start list and begins a drag there.
    void BeginOnStartList()
    {
        const QPoint pt = m_pStartList->visualItemRect(m_pStartList->item(1)).center();
        QTest::mousePress(m_source.windowHandle(), Qt::LeftButton, {},
                          m_pStartList->viewport()->mapTo(&m_source, pt));
        m_helper.Begin(m_pStartList, Image(), QPoint(8, 8), Global(m_pStartList->viewport(), pt));
    }

    void PressAt(QWidget* pWidget, QPoint pt, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* pWindow = pWidget->window();
        QTest::mousePress(pWindow->windowHandle(), button, {}, pWidget->mapTo(pWindow, pt));
    }

    // Moves and releases go to the window the pointer is over, as the
    // window system sends them; the capture must bring them to the owner.
    void MoveTo(QWidget* pWidget, QPoint pt)
    {
        QWidget* pWindow = pWidget->window();
        QTest::mouseMove(pWindow->windowHandle(), pWidget->mapTo(pWindow, pt));
    }
    void ReleaseAt(QWidget* pWidget, QPoint pt, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* pWindow = pWidget->window();
        QTest::mouseRelease(pWindow->windowHandle(), button, {}, pWidget->mapTo(pWindow, pt));
    }

    QWidget m_source;
    QWidget m_other;
    QListWidget* m_pStartList = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QListWidget* m_pLongList = nullptr;
    QLabel* m_pLabel = nullptr;
    RecordingClient m_client;
    DragHelper m_helper{&m_source, &m_client};
};

TEST_F(DragHelperTest, TheOwnerGetsEveryMoveAndTheReleaseWhereverThePointerIs)
{
    BeginOnStartList();
    ASSERT_TRUE(m_helper.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), &m_source);
    QWidget* pImage = m_helper.ImageWindow();
    ASSERT_NE(pImage, nullptr);
    EXPECT_TRUE(pImage->isVisible());
    EXPECT_TRUE(pImage->isWindow());
    EXPECT_TRUE(pImage->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(pImage->size(), QSize(40, 16));
    EXPECT_EQ(Name(m_helper.LastTarget()), "startList");

    // Over an item of the tree in the other window: the tree itself, with
    // the point in the coordinates its hit test takes.
    const QRect itemRect = m_pTree->visualItemRect(m_pTree->topLevelItem(2));
    MoveTo(m_pTree->viewport(), itemRect.center());
    EXPECT_EQ(m_client.m_log, (std::vector<std::string>{"leave startList", "over tree"}));
    EXPECT_EQ(m_pTree->itemAt(m_client.m_lastOver.pt), m_pTree->topLevelItem(2));
    // The image follows with its hot spot under the pointer, hidden while
    // the view looked at what is below.
    const QPoint ptPointer = Global(m_pTree->viewport(), itemRect.center());
    EXPECT_EQ(pImage->pos(), ptPointer - QPoint(8, 8));
    EXPECT_TRUE(pImage->isVisible());
    EXPECT_FALSE(m_client.m_imageShown.back());

    // Within the same window only the move is told; then to a label and
    // back into the start list.
    MoveTo(m_pTree->viewport(), itemRect.center() + QPoint(3, 0));
    MoveTo(m_pLabel, QPoint(2, 2));
    MoveTo(m_pStartList->viewport(), QPoint(5, 5));
    EXPECT_EQ(m_client.m_log,
              (std::vector<std::string>{"leave startList", "over tree", "over tree", "leave tree",
                                        "over label", "leave label", "over startList"}));

    // Released over the tree: the release point counts as a last move, then
    // the drop comes, after the capture is gone.
    MoveTo(m_pTree->viewport(), itemRect.center());
    const size_t nBeforeRelease = m_client.m_log.size();
    ReleaseAt(m_pTree->viewport(), itemRect.center());
    EXPECT_EQ(std::vector<std::string>(m_client.m_log.begin() +
                                               static_cast<std::ptrdiff_t>(nBeforeRelease),
                                       m_client.m_log.end()),
              (std::vector<std::string>{"over tree", "drop tree"}));
    ASSERT_EQ(m_client.Count("drop tree"), 1);
    EXPECT_FALSE(m_client.m_bGrabbedAtDrop);
    EXPECT_EQ(m_pTree->itemAt(m_client.m_drop.pt), m_pTree->topLevelItem(2));
    EXPECT_FALSE(m_helper.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(m_helper.ImageWindow(), nullptr);
    EXPECT_FALSE(m_source.hasMouseTracking());

    // Once it is over, the mouse is the windows' own again.
    const size_t nEntries = m_client.m_log.size();
    QTest::mousePress(m_other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    MoveTo(m_pLabel, QPoint(1, 1));
    ReleaseAt(m_pLabel, QPoint(1, 1));
    EXPECT_EQ(m_client.m_log.size(), nEntries);
}

TEST_F(DragHelperTest, TheWindowUnderThePointerIsTheControlNotItsParts)
{
    struct Case {
        const char* what;
        QWidget* pAt;
        QPoint pt;
        const char* expected;
    };
    QScrollBar* pBar = m_pLongList->verticalScrollBar();
    const Case cases[] = {
            {"a list's viewport", m_pLongList->viewport(), QPoint(10, 10), "longList"},
            {"a list's scroll bar", pBar, QPoint(pBar->width() / 2, pBar->height() / 2),
             "longList"},
            {"a tree's viewport", m_pTree->viewport(), QPoint(10, 10), "tree"},
            {"a tree's header", m_pTree->header()->viewport(), QPoint(5, 5), "treeHeader"},
            {"a plain widget", m_pLabel, QPoint(1, 1), "label"},
    };
    for (const Case& c : cases) {
        const DragTarget target = DragHelper::TargetAt(Global(c.pAt, c.pt));
        EXPECT_EQ(Name(target), c.expected) << c.what;
    }
    // Viewport coordinates for the list, whatever part was hit.
    const DragTarget onList = DragHelper::TargetAt(Global(m_pLongList->viewport(), QPoint(7, 9)));
    EXPECT_EQ(onList.pt, QPoint(7, 9));
    // A window beyond the screen the platform knows is found by its
    // geometry, and a drag image over it is passed over.
    QLabel far(QStringLiteral("far"));
    far.setObjectName(QStringLiteral("far"));
    far.setGeometry(2000, 100, 80, 40);
    far.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&far));
    const QPoint ptFar = far.geometry().center();
    EXPECT_EQ(Name(DragHelper::TargetAt(ptFar)), "far");
    m_helper.Begin(m_pStartList, Image(), QPoint(8, 8), ptFar);
    ASSERT_TRUE(m_helper.ImageWindow()->geometry().contains(ptFar));
    EXPECT_EQ(Name(DragHelper::TargetAt(ptFar)), "far");
    m_helper.Cancel();
    // Outside every window: none, and the global point.
    const QPoint ptNowhere = m_other.geometry().bottomRight() + QPoint(50, 50);
    const DragTarget nowhere = DragHelper::TargetAt(ptNowhere);
    EXPECT_EQ(nowhere.pWindow, nullptr);
    EXPECT_EQ(nowhere.pt, ptNowhere);
}

TEST_F(DragHelperTest, AutoScrollTimersTickUntilTheViewStopsThem)
{
    for (QTimer* pTimer : m_helper.findChildren<QTimer*>())
        EXPECT_EQ(pTimer->interval(), DragHelper::kScrollPeriodMs);
    EXPECT_EQ(DragHelper::kScrollUpTimer, 1);
    EXPECT_EQ(DragHelper::kScrollDownTimer, 3);
    EXPECT_EQ(DragHelper::kScrollPeriodMs, 33);

    // The view scrolls its long list while the pointer rests on an edge row.
    m_pLongList->scrollToItem(m_pLongList->item(50), QAbstractItemView::PositionAtTop);
    m_client.m_onOver = [this](const DragTarget& target) {
        const int nRow = target.pWindow == m_pLongList ? m_pLongList->indexAt(target.pt).row() : -1;
        const int nTop = m_pLongList->indexAt(QPoint(1, 1)).row();
        m_helper.AutoScroll(nRow, nTop, 5, m_pLongList->count());
    };
    BeginOnStartList();
    const QRect topRow = m_pLongList->visualItemRect(m_pLongList->item(50));
    MoveTo(m_pLongList->viewport(), topRow.center());
    EXPECT_TRUE(m_helper.IsScrollTimerActive(DragHelper::kScrollUpTimer));
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollDownTimer));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_client.Count("scroll 1") >= 3; }, kGenerousMs));
    // Every tick ran with the image hidden; it is back between ticks.
    for (size_t i = 0; i < m_client.m_log.size(); ++i) {
        if (m_client.m_log[i] == "scroll 1") {
            EXPECT_FALSE(m_client.m_imageShown[i]);
        }
    }
    EXPECT_TRUE(m_helper.ImageWindow()->isVisible());

    // Resting on the last row of the page scrolls down instead.
    const QRect lastRow = m_pLongList->visualItemRect(m_pLongList->item(54));
    MoveTo(m_pLongList->viewport(), lastRow.center());
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollUpTimer));
    EXPECT_TRUE(m_helper.IsScrollTimerActive(DragHelper::kScrollDownTimer));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_client.Count("scroll 3") >= 2; }, kGenerousMs));

    // Elsewhere both stop; the release ends whatever runs.
    MoveTo(m_pLabel, QPoint(1, 1));
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollUpTimer));
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollDownTimer));
    MoveTo(m_pLongList->viewport(), lastRow.center());
    ReleaseAt(m_pLongList->viewport(), lastRow.center());
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollDownTimer));
    // Nor does a timer start without a drag.
    m_helper.SetScrollTimer(DragHelper::kScrollUpTimer, true);
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollUpTimer));
}

TEST(DragHelperRule, AutoScrollOnTheEdgeRowsOnly)
{
    struct Case {
        int drop, top, perPage, count;
        bool up, down;
    };
    const Case cases[] = {
            {10, 10, 5, 100, true, false},   // first visible row
            {0, 0, 5, 100, false, false},    // first visible row is row 0
            {14, 10, 5, 100, false, true},   // last whole visible row
            {99, 95, 5, 100, false, false},  // that is the last row of the list
            {12, 10, 5, 100, false, false},  // in between
            {-1, 0, 0, 100, false, false},   // no row under the pointer, no page
            {-1, 10, 5, 100, false, false},  // no row under the pointer
            {3, 3, 1, 100, true, true},      // a page of one row: both edges
    };
    QWidget owner;
    struct NullClient : framework::DragClient {
        void OnDragOver(const DragTarget&) override {}
        void OnDrop(const DragTarget&) override {}
    } client;
    DragHelper helper(&owner, &client);
    owner.show();
    helper.Begin(&owner, QPixmap(), QPoint(8, 8), owner.mapToGlobal(QPoint(1, 1)));
    for (const Case& c : cases) {
        helper.AutoScroll(c.drop, c.top, c.perPage, c.count);
        EXPECT_EQ(helper.IsScrollTimerActive(DragHelper::kScrollUpTimer), c.up)
                << c.drop << " " << c.top;
        EXPECT_EQ(helper.IsScrollTimerActive(DragHelper::kScrollDownTimer), c.down)
                << c.drop << " " << c.top;
    }
    helper.Cancel();
}

TEST_F(DragHelperTest, CancelAndDestructionEndTheDragWithoutADrop)
{
    BeginOnStartList();
    m_helper.SetScrollTimer(DragHelper::kScrollDownTimer, true);
    m_helper.Cancel();
    EXPECT_FALSE(m_helper.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(m_helper.ImageWindow(), nullptr);
    EXPECT_FALSE(m_helper.IsScrollTimerActive(DragHelper::kScrollDownTimer));
    ReleaseAt(m_pTree->viewport(), QPoint(3, 3));
    EXPECT_EQ(m_client.m_log, std::vector<std::string>{});

    // A helper that goes away mid-drag leaves no capture and no image behind.
    {
        DragHelper helper(&m_source, &m_client);
        helper.Begin(m_pStartList, Image(), QPoint(8, 8), Global(m_pStartList, QPoint(5, 5)));
        EXPECT_EQ(QWidget::mouseGrabber(), &m_source);
    }
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    int nImageWindows = 0;
    for (QWidget* pTop : QApplication::topLevelWidgets())
        nImageWindows += pTop->objectName() == QStringLiteral("dragImage") ? 1 : 0;
    EXPECT_EQ(nImageWindows, 0);
}

TEST_F(DragHelperTest, AnArmedPressOnTheSourceBeginsTheDragPastTheStartDistanceOnly)
{
    QWidget* pViewport = m_pStartList->viewport();
    MouseCounter counter;
    pViewport->installEventFilter(&counter);
    m_helper.WatchSource(pViewport);
    m_client.m_press = framework::DragPress::kArm;
    m_client.m_onStart = [this](const QPoint& ptGlobal) {
        m_helper.Begin(m_pStartList, Image(), QPoint(8, 8), ptGlobal);
    };

    // The list selects the pressed row as usual.
    const QPoint pt = m_pStartList->visualItemRect(m_pStartList->item(1)).center();
    PressAt(pViewport, pt);
    EXPECT_EQ(m_client.m_log, std::vector<std::string>{"press"});
    EXPECT_EQ(m_client.m_ptPress, pt);
    EXPECT_EQ(counter.m_nPresses, 1);
    EXPECT_EQ(m_pStartList->currentRow(), 1);

    // Short of the start distance the move is the helper's, not a sweep of
    // the list's selection; past it the view begins the drag.
    const int nDistance = QApplication::startDragDistance();
    MoveTo(pViewport, pt + QPoint(nDistance - 1, 0));
    EXPECT_EQ(m_client.m_log, std::vector<std::string>{"press"});
    EXPECT_FALSE(m_helper.IsDragging());
    MoveTo(pViewport, pt + QPoint(nDistance, 0));
    EXPECT_EQ(m_client.m_log, (std::vector<std::string>{"press", "start"}));
    EXPECT_EQ(m_client.m_ptStart, pt);
    ASSERT_TRUE(m_helper.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), &m_source);
    EXPECT_EQ(counter.m_nMoves, 0);

    MoveTo(m_pLongList->viewport(), QPoint(10, 10));
    ReleaseAt(m_pLongList->viewport(), QPoint(10, 10));
    EXPECT_EQ(m_client.Count("drop longList"), 1);
    EXPECT_EQ(counter.m_nReleases, 0);
    EXPECT_EQ(m_pStartList->currentRow(), 1);
}

TEST_F(DragHelperTest, WhatAPressOnTheSourceMeansIsTheViewsToSay)
{
    using framework::DragPress;
    struct Case {
        const char* what;
        DragPress press;
        bool bTakeClick;
        bool bMove;  // past the start distance, before the release
        std::vector<std::string> log;
        int nPresses, nMoves, nReleases;  // what the source sees
    };
    const Case cases[] = {
            {"nothing to drag", DragPress::kNone, false, true, {"press"}, 1, 1, 1},
            {"armed, moved", DragPress::kArm, false, true, {"press", "start"}, 1, 0, 1},
            {"armed, not moved", DragPress::kArm, false, false, {"press"}, 1, 0, 1},
            {"armed and taken, moved",
             DragPress::kArmAndTake,
             false,
             true,
             {"press", "start"},
             0,
             0,
             1},
            {"armed and taken, clicked",
             DragPress::kArmAndTake,
             false,
             false,
             {"press", "click"},
             0,
             0,
             1},
            {"armed and taken, click taken",
             DragPress::kArmAndTake,
             true,
             false,
             {"press", "click"},
             0,
             0,
             0},
            {"taken by the view", DragPress::kTake, false, true, {"press"}, 0, 1, 1},
    };
    QWidget* pViewport = m_pStartList->viewport();
    const QPoint pt = m_pStartList->visualItemRect(m_pStartList->item(2)).center();
    const QPoint ptFar = pt + QPoint(QApplication::startDragDistance() + 5, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter sees what gets past the helper.
        MouseCounter counter;
        pViewport->installEventFilter(&counter);
        m_helper.WatchSource(pViewport);
        m_client.m_log.clear();
        m_client.m_press = c.press;
        m_client.m_bTakeClick = c.bTakeClick;
        PressAt(pViewport, pt);
        if (c.bMove)
            MoveTo(pViewport, ptFar);
        ReleaseAt(pViewport, c.bMove ? ptFar : pt);
        pViewport->removeEventFilter(&counter);
        EXPECT_EQ(m_client.m_log, c.log);
        EXPECT_EQ(counter.m_nPresses, c.nPresses);
        EXPECT_EQ(counter.m_nMoves, c.nMoves);
        EXPECT_EQ(counter.m_nReleases, c.nReleases);
        EXPECT_FALSE(m_helper.IsDragging());  // this view never begins one
        if (c.log.back() == "click") {
            EXPECT_EQ(m_client.m_ptClick, pt);
        }
    }

    // Other buttons are the source's own.
    m_client.m_log.clear();
    m_client.m_press = DragPress::kArmAndTake;
    PressAt(pViewport, pt, Qt::RightButton);
    ReleaseAt(pViewport, pt, Qt::RightButton);
    EXPECT_EQ(m_client.m_log, std::vector<std::string>{});
}

}  // namespace
