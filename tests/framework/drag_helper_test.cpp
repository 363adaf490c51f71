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
    void OnDragLeave(const DragTarget& previous) override { Log("leave " + Name(previous)); }
    void OnDragOver(const DragTarget& target) override
    {
        Log("over " + Name(target));
        m_lastOver = target;
        if (m_onOver)
            m_onOver(target);
    }
    void OnDragScroll(int nTimerId) override { Log("scroll " + std::to_string(nTimerId)); }
    void OnDrop(const DragTarget& last, const DragTarget& release) override
    {
        Log("drop " + Name(last) + " " + Name(release));
        m_dropLast = last;
        m_dropRelease = release;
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
    std::function<void(const DragTarget&)> m_onOver;
    std::vector<std::string> m_log;
    std::vector<bool> m_imageShown;
    DragTarget m_lastOver;
    DragTarget m_dropLast;
    DragTarget m_dropRelease;
    bool m_bGrabbedAtDrop = true;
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

    // Moves and releases go to the window the pointer is over, as the
    // window system sends them; the capture must bring them to the owner.
    void MoveTo(QWidget* pWidget, QPoint pt)
    {
        QWidget* pWindow = pWidget->window();
        QTest::mouseMove(pWindow->windowHandle(), pWidget->mapTo(pWindow, pt));
    }
    void ReleaseAt(QWidget* pWidget, QPoint pt)
    {
        QWidget* pWindow = pWidget->window();
        QTest::mouseRelease(pWindow->windowHandle(), Qt::LeftButton, {},
                            pWidget->mapTo(pWindow, pt));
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

    // Released over the tree: the drop gets the last window of a move and
    // the window under the release point, after the capture is gone.
    MoveTo(m_pTree->viewport(), itemRect.center());
    ReleaseAt(m_pTree->viewport(), itemRect.center());
    ASSERT_EQ(m_client.Count("drop tree tree"), 1);
    EXPECT_FALSE(m_client.m_bGrabbedAtDrop);
    EXPECT_EQ(m_pTree->itemAt(m_client.m_dropLast.pt), m_pTree->topLevelItem(2));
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
        void OnDrop(const DragTarget&, const DragTarget&) override {}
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

}  // namespace
