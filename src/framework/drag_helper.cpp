/*
 * Runs a mouse drag for a client. It watches a source widget for a left press that moves past the
 * platform's drag distance, and once the client calls Begin it grabs the mouse on the owner
 * widget, turning each move into OnDragLeave and OnDragOver calls and the left release into
 * OnDrop. The widget under the pointer is the target, a scroll area stands for its viewport and
 * bars, and points are mapped to that target's coordinates. An optional image window follows the
 * pointer, and two timers repeat OnDragScroll while the drop row is the first or last visible row.
 * End undoes the grab, tracking, timers and image in one place.
 */
#include "framework/drag_helper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace framework {

namespace {

// The scroll area a widget stands for: its viewport and its scroll bars
// belong to it. Null when the widget is none of these.
QAbstractScrollArea* AreaOf(QWidget* pWidget)
{
    // Only the nearest scroll-area ancestor decides, so a widget inside an inner area is never
    // attributed to an outer one.
    for (QWidget* p = pWidget->parentWidget(); p; p = p->parentWidget()) {
        auto* pArea = qobject_cast<QAbstractScrollArea*>(p);
        if (!pArea)
            continue;
        if (pArea->viewport() == pWidget || pArea->verticalScrollBar() == pWidget ||
            pArea->horizontalScrollBar() == pWidget)
            return pArea;
        return nullptr;  // inside an area, but a child of its own (an editor, a header)
    }
    return nullptr;
}

// The widget under a global point; by the windows' geometry where the
// platform cannot tell.
QWidget* WidgetAt(const QPoint& ptGlobal)
{
    // When widgetAt finds nothing, the top-level windows are checked from the last in the list to
    // the first, skipping hidden ones and any that let the mouse through, so the drag image window
    // is never returned.
    if (QWidget* pWidget = QApplication::widgetAt(ptGlobal))
        return pWidget;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* pWindow = *it;
        if (!pWindow->isVisible() || (pWindow->windowFlags() & Qt::WindowTransparentForInput) ||
            pWindow->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            !pWindow->geometry().contains(ptGlobal))
            continue;
        QWidget* pChild = pWindow->childAt(pWindow->mapFromGlobal(ptGlobal));
        // A point on the window itself, not on any child, maps to the window.
        return pChild ? pChild : pWindow;
    }
    return nullptr;
}

DragTarget ClientTarget(QWidget* pWindow, const QPoint& ptGlobal)
{
    DragTarget target;
    target.pWindow = pWindow;
    if (!pWindow) {
        target.pt = ptGlobal;
    } else if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWindow)) {
        target.pt = pArea->viewport()->mapFromGlobal(ptGlobal);
    } else {
        target.pt = pWindow->mapFromGlobal(ptGlobal);
    }
    return target;
}

}  // namespace

DragHelper::DragHelper(QWidget* pOwner, DragClient* pClient)
    : QObject(pOwner)
    , m_pOwner(pOwner)
    , m_pClient(pClient)
    , m_pScrollUp(new QTimer(this))
    , m_pScrollDown(new QTimer(this))
{
    // Both timers fire every kScrollPeriodMs while on and pass their own id to OnTimer, so the
    // client tells up from down by the id.
    m_pScrollUp->setInterval(kScrollPeriodMs);
    m_pScrollDown->setInterval(kScrollPeriodMs);
    connect(m_pScrollUp, &QTimer::timeout, this, [this] { OnTimer(kScrollUpTimer); });
    connect(m_pScrollDown, &QTimer::timeout, this, [this] { OnTimer(kScrollDownTimer); });
    // Filtering the owner lets the helper take its moves and release during a drag before the
    // owner sees them.
    if (pOwner)
        pOwner->installEventFilter(this);
}

DragHelper::~DragHelper()
{
    // A drag still running when the helper is destroyed releases the grab and restores the owner's
    // tracking first.
    if (m_bDragging)
        End();
}

DragTarget DragHelper::TargetAt(const QPoint& ptGlobal)
{
    QWidget* pWidget = WidgetAt(ptGlobal);
    if (pWidget) {
        // A viewport or scroll bar is reported as its scroll area, so a client compares targets
        // against its views, not their internals.
        if (QAbstractScrollArea* pArea = AreaOf(pWidget))
            pWidget = pArea;
    }
    return ClientTarget(pWidget, ptGlobal);
}

void DragHelper::WatchSource(QWidget* pSource)
{
    // Only one source is watched at a time; switching sources also drops any half-started press.
    if (m_pSource)
        m_pSource->removeEventFilter(this);
    m_pSource = pSource;
    m_bArmed = false;
    if (pSource)
        pSource->installEventFilter(this);
}

QPixmap DragHelper::PartImage(QWidget* pWidget, const QRect& rect)
{
    // At least 1×1, so an empty rect still gives a valid, fully transparent pixmap.
    QPixmap image(rect.size().expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    if (!rect.isEmpty())
        pWidget->render(&image, QPoint(), QRegion(rect), QWidget::DrawChildren);
    return image;
}

void DragHelper::Begin(QWidget* pStartWindow, const QPixmap& image, const QPoint& hotSpot,
                       const QPoint& ptGlobal)
{
    // A second Begin during a drag, or a helper with no owner to grab the mouse, is ignored.
    if (m_bDragging || !m_pOwner)
        return;
    m_bDragging = true;
    m_bArmed = false;
    m_hotSpot = hotSpot;
    // The starting window becomes the last target, so the first move over that same window sends
    // no OnDragLeave.
    m_last = ClientTarget(pStartWindow, ptGlobal);

    if (!image.isNull()) {
        // A window of its own, so the image can travel over every window of
        // the screen; it never takes the focus or the mouse.
        auto* pLabel = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                   Qt::WindowTransparentForInput |
                                                   Qt::WindowDoesNotAcceptFocus);
        pLabel->setObjectName(QStringLiteral("dragImage"));
        pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        pLabel->setAttribute(Qt::WA_ShowWithoutActivating);
        pLabel->setContentsMargins(0, 0, 0, 0);
        pLabel->setPixmap(image);
        pLabel->resize(image.size());
        // The hot spot sits under the pointer: pointer (200, 150) with hot spot (10, 5) puts the
        // image's corner at (190, 145).
        pLabel->move(ptGlobal - m_hotSpot);
        m_pImage = pLabel;
        m_pImage->show();
    }

    // Every move and the release come to the owner from now on, wherever
    // the pointer is; moves without a button too.
    m_bOwnerTracked = m_pOwner->hasMouseTracking();
    m_pOwner->setMouseTracking(true);
    m_pOwner->grabMouse();
}

void DragHelper::Cancel()
{
    if (m_bDragging)
        End();
}

void DragHelper::End()
{
    // Cleared first, so client callbacks made after End see no drag.
    m_bDragging = false;
    m_pScrollUp->stop();
    m_pScrollDown->stop();
    if (m_pOwner) {
        // Released only while the owner still holds the grab, so a grab taken by another widget
        // meanwhile is left alone.
        if (QWidget::mouseGrabber() == m_pOwner)
            m_pOwner->releaseMouse();
        m_pOwner->setMouseTracking(m_bOwnerTracked);
    }
    delete m_pImage;
    m_pImage = nullptr;
}

QWidget* DragHelper::ImageWindow() const
{
    return m_pImage;
}

void DragHelper::ShowImage(bool bShow)
{
    if (m_pImage)
        m_pImage->setVisible(bShow);
}

void DragHelper::SetScrollTimer(int nTimerId, bool bOn)
{
    QTimer* pTimer = nTimerId == kScrollUpTimer     ? m_pScrollUp
                     : nTimerId == kScrollDownTimer ? m_pScrollDown
                                                    : nullptr;
    if (!pTimer)
        return;
    // A timer starts only during a drag and is not restarted while running, which would reset its
    // period; every other call stops it.
    if (bOn && m_bDragging) {
        if (!pTimer->isActive())
            pTimer->start();
    } else {
        pTimer->stop();
    }
}

bool DragHelper::IsScrollTimerActive(int nTimerId) const
{
    if (nTimerId == kScrollUpTimer)
        return m_pScrollUp->isActive();
    if (nTimerId == kScrollDownTimer)
        return m_pScrollDown->isActive();
    return false;
}

void DragHelper::AutoScroll(int nDropRow, int nTopRow, int nRowsPerPage, int nRowCount)
{
    // Up needs the drop row on the top visible row with rows above it; down needs it on the last
    // visible row with rows below. With top 10, 20 per page and 50 rows, row 10 scrolls up, row 29
    // scrolls down, and row 15 or -1 stops both.
    const int nLastVisible = nTopRow + nRowsPerPage - 1;
    SetScrollTimer(kScrollUpTimer, nDropRow >= 0 && nDropRow == nTopRow && nTopRow != 0);
    SetScrollTimer(kScrollDownTimer,
                   nDropRow >= 0 && nDropRow == nLastVisible && nLastVisible != nRowCount - 1);
}

bool DragHelper::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The source's events are read only while no drag runs, and they pass on unless the client
    // took the press.
    if (pWatched == m_pSource && !m_bDragging && OnSourceMouse(pEvent))
        return true;
    if (!m_bDragging || pWatched != m_pOwner)
        return QObject::eventFilter(pWatched, pEvent);
    switch (pEvent->type()) {
    case QEvent::MouseMove:
        OnMove(static_cast<QMouseEvent*>(pEvent)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Releases of other buttons pass through; only the left release drops.
        if (pMouse->button() != Qt::LeftButton)
            return QObject::eventFilter(pWatched, pEvent);
        OnRelease(pMouse->globalPosition().toPoint());
        return true;
    }
    default:
        return QObject::eventFilter(pWatched, pEvent);
    }
}

bool DragHelper::OnSourceMouse(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Every press resets the state first, so a right press cancels an armed left press.
        m_bArmed = false;
        m_bPressTaken = false;
        if (pMouse->button() != Qt::LeftButton)
            return false;
        m_ptPress = pMouse->position().toPoint();
        const DragPress press = m_pClient->OnSourcePress(m_ptPress, pMouse->modifiers());
        m_bArmed = press == DragPress::kArm || press == DragPress::kArmAndTake;
        m_bPressTaken = press == DragPress::kArmAndTake;
        // kArm lets the press reach the source as well; kTake and kArmAndTake swallow it.
        return press == DragPress::kArmAndTake || press == DragPress::kTake;
    }
    case QEvent::MouseMove: {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (!m_bArmed || !(pMouse->buttons() & Qt::LeftButton))
            return false;
        // A press on something draggable starts a drag, never a sweep of
        // the selection.
        if ((pMouse->position().toPoint() - m_ptPress).manhattanLength() >=
            QApplication::startDragDistance()) {
            // Disarmed before the call so later moves never start a second drag; whether a drag
            // begins is up to the client.
            m_bArmed = false;
            m_bPressTaken = false;
            m_pClient->OnSourceDragStart(m_ptPress, pMouse->globalPosition().toPoint());
        }
        // Moves while armed are swallowed even below the drag distance.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(pEvent)->button() != Qt::LeftButton)
            return false;
        // A click is reported only for a taken press that never became a drag, and the client's
        // answer decides whether the release is swallowed.
        const bool bClick = m_bArmed && m_bPressTaken;
        m_bArmed = false;
        m_bPressTaken = false;
        return bClick && m_pClient->OnSourceClick(m_ptPress);
    }
    default:
        return false;
    }
}

void DragHelper::OnMove(const QPoint& ptGlobal)
{
    Track(ptGlobal);
    // The client may end the drag inside OnDragOver; the image is then already deleted and stays
    // hidden.
    if (m_bDragging)
        ShowImage(true);
}

void DragHelper::Track(const QPoint& ptGlobal)
{
    // The image is hidden while the window under it is looked up (or the
    // lookup finds the image) and while the views below repaint their marks.
    ShowImage(false);
    if (m_pImage)
        m_pImage->move(ptGlobal - m_hotSpot);
    const DragTarget target = TargetAt(ptGlobal);
    // A change of window sends OnDragLeave with the previous target, while m_last already holds
    // the new one.
    if (target.pWindow != m_last.pWindow) {
        const DragTarget previous = m_last;
        m_last = target;
        m_pClient->OnDragLeave(previous);
    }
    m_last = target;
    // OnDragLeave may have ended the drag; then no OnDragOver follows.
    if (m_bDragging)
        m_pClient->OnDragOver(target);
}

void DragHelper::OnTimer(int nTimerId)
{
    if (!m_bDragging)
        return;
    // Hidden while the client scrolls and repaints, and shown again only if the scroll did not end
    // the drag.
    ShowImage(false);
    m_pClient->OnDragScroll(nTimerId);
    if (m_bDragging)
        ShowImage(true);
}

void DragHelper::OnRelease(const QPoint& ptGlobal)
{
    // The release point is where the drop lands: the view sees it as a last
    // move first.
    Track(ptGlobal);
    // The final OnDragLeave or OnDragOver may have ended the drag; then nothing is dropped.
    if (!m_bDragging)
        return;
    const DragTarget target = m_last;
    // End runs before OnDrop, so the grab, the timers and the image are gone while the client
    // handles the drop.
    End();
    m_pClient->OnDrop(target);
}

}  // namespace framework
