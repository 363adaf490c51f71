// The channel screen's layout: the user drags its splitter handles and the
// columns of the channel list; the widths come back after a restart, and a
// wider window widens the channel list.
#include "shell_fixture.h"

#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "shell/splitter_view.h"
#include "test_waits.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

namespace {

class LayoutTest : public ShellTest {
protected:
    // Starts the program with a window of the given width, shown.
    CSplitterView* StartShown(int nWidth)
    {
        Start();
        Frame()->resize(nWidth, 700);
        Frame()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Frame(), kEventWaitMs));
        return qobject_cast<CSplitterView*>(Frame()->Screen());
    }

    static QList<int> PaneWidths(CSplitterView* screen)
    {
        return {screen->Pane(0)->width(), screen->Pane(1)->width(), screen->Pane(2)->width()};
    }

    static QHeaderView* ChannelHeader(CSplitterView* screen)
    {
        return static_cast<CVelmoraView*>(screen->Pane(0))->ListCtrl()->header();
    }
};

TEST_F(LayoutTest, PaneAndColumnWidthsComeBackAfterRestart)
{
    CSplitterView* screen = StartShown(1200);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Pane(0)->width(), 650);
    EXPECT_EQ(screen->Pane(1)->width(), 120);
    const int nGroups = screen->Pane(2)->width();

    // The user drags the handle between the two favourite panes 40 px to
    // the right, then the one beside the channel list 100 px to the left.
    auto drag = [](QWidget* handle, int dx) {
        const QPoint mid(handle->width() / 2, handle->height() / 2);
        // Global points are fixed at the press: the handle moves under the
        // pointer.
        const QPoint origin = handle->mapToGlobal(QPoint(0, 0));
        auto send = [handle, origin](QEvent::Type type, const QPoint& pt, Qt::MouseButton button,
                                     Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(pt), QPointF(origin + pt), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, mid + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, mid + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, mid + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    };
    drag(screen->Splitter()->handle(2), 40);
    drag(screen->Splitter()->handle(1), -100);
    const QList<int> dragged = {550, 260, nGroups - 40};
    ASSERT_EQ(PaneWidths(screen), dragged);

    // And widens the "Service" column.
    QHeaderView* header = ChannelHeader(screen);
    const int nServiceWidth = header->sectionSize(1) + 55;
    header->resizeSection(1, nServiceWidth);

    // A wider window widens the channel list only.
    Frame()->resize(1400, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->Pane(0)->width() == 750; }, kEventWaitMs))
            << screen->Pane(0)->width();
    EXPECT_EQ(screen->Pane(1)->width(), 260);
    EXPECT_EQ(screen->Pane(2)->width(), nGroups - 40);

    // The next run, at the first width: everything as the user left it.
    Stop();
    screen = StartShown(1200);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(PaneWidths(screen), dragged);
    EXPECT_EQ(ChannelHeader(screen)->sectionSize(1), nServiceWidth);

    // A new channel screen in the same run shows them too.
    Frame()->SwitchView(0);
    screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneWidths(screen) == dragged; }, kEventWaitMs))
            << PaneWidths(screen)[0] << "," << PaneWidths(screen)[1];
    EXPECT_EQ(ChannelHeader(screen)->sectionSize(1), nServiceWidth);
}

TEST_F(LayoutTest, DamagedOrOversizedWidthsFallBackToTheFirstLayout)
{
    for (const char* stored : {"abc", "650,120", "650,-5,20", "100,5000,5000"}) {
        m_sandbox.SetValue(QStringLiteral("VelmoraLayout/ChannelScreenPanes"),
                           QString::fromLatin1(stored));
        CSplitterView* screen = StartShown(1200);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Pane(0)->width(), 650) << stored;
        EXPECT_EQ(screen->Pane(1)->width(), 120) << stored;
        Stop();
    }
}

}  // namespace
