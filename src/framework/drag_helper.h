#pragma once
// DragHelper: dragging rows or tree items with the mouse, the way every
// editor view drags (channel list, satellite list, favourite group tree,
// favourite list). There is no data-exchange protocol: the view that starts
// the drag captures the mouse, a drag image follows the pointer, the window
// under the pointer is found by position, and the view decides by that
// window's kind what a release there means.
//
// What the helper does, the same for every view:
//   - it watches the view's list or tree (WatchSource) for a left press on
//     something that can be dragged; the moves that follow with the button
//     down are the drag's, never a sweep of the selection, and once the
//     pointer has gone the start-drag distance the view begins the drag;
//   - Begin() grabs the mouse for the owner widget (QWidget::grabMouse), so
//     every move and the release come to it wherever the pointer is, and
//     shows the drag image in a frameless top-level window with the image's
//     hot spot under the pointer;
//   - on each mouse move it moves the image, hides it while it looks up the
//     window under the pointer (QApplication::widgetAt) and while the view
//     updates its drop mark, then shows it again;
//   - it runs the two autoscroll timers, id 1 (kScrollUpTimer) and id 3
//     (kScrollDownTimer), each with a period of 33 ms, and hides the image
//     while the view scrolls;
//   - on the left button's release the release point counts as a last
//     move; then it releases the mouse, removes the image, stops both
//     timers and hands the drop to the view.
//
// What a view supplies (DragClient): what a press may drag (OnSourcePress),
// the drag image (OnSourceDragStart, which calls Begin), what the pointer is
// over (OnDragLeave / OnDragOver, which also switch the timers with
// AutoScroll or SetScrollTimer), one row of scrolling (OnDragScroll) and the
// drop (OnDrop).
//
// Use:
//   class CMyView : public framework::View, private framework::DragClient {
//       framework::DragHelper m_drag{this, this};
//       // in the constructor: m_drag.WatchSource(m_pList->viewport());
//       framework::DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers) override
//       {
//           return m_pList->RowAt(pt) >= 0 ? framework::DragPress::kArm
//                                          : framework::DragPress::kNone;
//       }
//       void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal) override
//       {
//           m_drag.Begin(m_pList, image, framework::DragHelper::kHotSpot, ptGlobal);
//       }
//       void OnDragOver(const framework::DragTarget& target) override
//       {
//           auto* pList = qobject_cast<CRecordListCtrl*>(target.pWindow);
//           const int nRow = pList ? pList->RowAt(target.pt) : -1;
//           m_drag.AutoScroll(nRow, m_pList->GetTopIndex(), m_pList->GetCountPerPage(),
//                             m_pList->GetItemCount());
//       }
//       void OnDragScroll(int nTimerId) override { /* one row up (1) or down (3) */ }
//       void OnDrop(const framework::DragTarget& target) override { ... }
//   };
//
// Windows as the views see them: for a scroll area (every list and tree
// view) the pointer over its viewport or its scroll bars counts as over the
// area itself, and the point is in viewport coordinates, the coordinates
// that indexAt / RowAt take. A header is a window of its own, not its list.
// Everything runs on the user-interface thread.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QTimer;

namespace framework {

// Where the pointer is during a drag.
struct DragTarget {
    // The window under the pointer, as described above; null when the
    // pointer is over no window of this program.
    QPointer<QWidget> pWindow;
    // The pointer in pWindow's client coordinates (viewport coordinates for
    // a scroll area); the global position when pWindow is null.
    QPoint pt;
};

// What a left press on the watched source means for a drag.
enum class DragPress {
    kNone,        // nothing to drag there; the source handles the press
    kArm,         // a drag may start there; the source handles the press too
    kArmAndTake,  // a drag may start there; the source never sees the press
                  // (a press on a selected row keeps the selection)
    kTake,        // the view handled the press itself; no drag
};

class DragClient {
public:
    virtual ~DragClient() = default;

    // A left press on the watched source at pt (in the source's
    // coordinates).
    virtual DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers)
    {
        static_cast<void>(pt);
        static_cast<void>(modifiers);
        return DragPress::kNone;
    }
    // After an armed press the pointer went the start-drag distance with the
    // button down: begin the drag (Begin), if there is something to drag at
    // ptPress (the press point, in the source's coordinates).
    virtual void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal)
    {
        static_cast<void>(ptPress);
        static_cast<void>(ptGlobal);
    }
    // The button came up without a drag after a kArmAndTake press: the click
    // the press was. True takes the release from the source too.
    virtual bool OnSourceClick(const QPoint& ptPress)
    {
        static_cast<void>(ptPress);
        return false;
    }

    // The pointer moved from `previous` to another window: take any drop
    // mark off `previous`. Not called for the window the drag began in
    // unless the pointer has left it.
    virtual void OnDragLeave(const DragTarget& previous) { static_cast<void>(previous); }
    // The pointer moved (after OnDragLeave when the window changed). Mark
    // the drop target and switch the autoscroll timers.
    virtual void OnDragOver(const DragTarget& target) = 0;
    // Timer kScrollUpTimer or kScrollDownTimer ticked: scroll one row.
    virtual void OnDragScroll(int nTimerId) { static_cast<void>(nTimerId); }
    // The left button was released over `target`, which the last
    // OnDragOver was told of. The capture is already released and the image
    // gone, so the drop may show message boxes.
    virtual void OnDrop(const DragTarget& target) = 0;
};

class DragHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollUpTimer = 1;
    static constexpr int kScrollDownTimer = 3;
    static constexpr int kScrollPeriodMs = 33;
    // The point of a drag image that the views put under the pointer.
    static constexpr QPoint kHotSpot{8, 8};

    // pOwner receives the mouse while dragging (the view); pClient is told
    // what happens. Both must outlive the helper; make it a member of the
    // view.
    DragHelper(QWidget* pOwner, DragClient* pClient);
    ~DragHelper() override;  // a drag still running ends without a drop

    DragHelper(const DragHelper&) = delete;
    DragHelper& operator=(const DragHelper&) = delete;

    // Watches pSource (a list's or tree's viewport) for presses that may
    // become drags (DragClient::OnSourcePress). One source per helper.
    void WatchSource(QWidget* pSource);

    // Starts a drag at the global point ptGlobal over pStartWindow (the list
    // or tree the drag began in, the first "last window"): captures the
    // mouse for the owner and shows image with its point hotSpot under the
    // pointer. A null image drags without a picture. Does nothing while a
    // drag is running.
    void Begin(QWidget* pStartWindow, const QPixmap& image, const QPoint& hotSpot,
               const QPoint& ptGlobal);
    // Ends a drag without a drop (the view is going away, say).
    void Cancel();
    bool IsDragging() const { return m_bDragging; }

    // The window of the last mouse move and the point there.
    const DragTarget& LastTarget() const { return m_last; }

    // Starts (bOn) or stops one of the two timers. Starting a running timer
    // leaves it running on its beat.
    void SetScrollTimer(int nTimerId, bool bOn);
    bool IsScrollTimerActive(int nTimerId) const;
    // The editors' autoscroll rule, on the list being scrolled: the drop row
    // on the first visible row (unless that is row 0) scrolls up; on the
    // last whole visible row (unless that is the list's last row) scrolls
    // down; anywhere else (-1 included) both timers stop.
    void AutoScroll(int nDropRow, int nTopRow, int nRowsPerPage, int nRowCount);

    // The drag image's window (null when the drag has no image); for tests.
    QWidget* ImageWindow() const;

    // A picture of rect of pWidget (its children drawn, not its
    // background), for a drag image.
    static QPixmap PartImage(QWidget* pWidget, const QRect& rect);

    // The window under a global point, as the views see windows (above).
    // Where the platform cannot tell (the offscreen platform knows nothing
    // outside its screen), the visible top-level windows are searched by
    // their geometry, skipping those that take no input (drag images).
    // Call with the drag image hidden, or it may find the image.
    static DragTarget TargetAt(const QPoint& ptGlobal);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool OnSourceMouse(QEvent* pEvent);
    void OnMove(const QPoint& ptGlobal);
    // The window under the pointer, told to the client, the image hidden.
    void Track(const QPoint& ptGlobal);
    void OnRelease(const QPoint& ptGlobal);
    void OnTimer(int nTimerId);
    void End();
    void ShowImage(bool bShow);

    QPointer<QWidget> m_pOwner;
    DragClient* m_pClient;
    QTimer* m_pScrollUp;
    QTimer* m_pScrollDown;
    QWidget* m_pImage = nullptr;  // a top-level window: deleted by End
    QPoint m_hotSpot;
    DragTarget m_last;
    bool m_bDragging = false;
    // A press on the source that may become a drag.
    QPointer<QWidget> m_pSource;
    bool m_bArmed = false;
    bool m_bPressTaken = false;
    QPoint m_ptPress;
    bool m_bOwnerTracked = false;  // the owner's mouse tracking before the drag
};

}  // namespace framework
