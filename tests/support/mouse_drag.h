#pragma once
// Mouse input as the platform delivers it: each event goes to the window,
// which hands it to the widget under the pointer or to the widget that has
// grabbed the mouse. Points are in the given widget's coordinates; the
// widgets of one drag must share a top-level window.
//
//   mouse_drag::Drag(list->viewport(), rowCentre, tree->viewport(), itemCentre);

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace mouse_drag {

inline QPoint InWindow(QWidget* pWidget, const QPoint& pt)
{
    return pWidget->mapTo(pWidget->window(), pt);
}

inline void Press(QWidget* pWidget, const QPoint& pt, Qt::KeyboardModifiers mods = {})
{
    QTest::mousePress(pWidget->window()->windowHandle(), Qt::LeftButton, mods,
                      InWindow(pWidget, pt));
}

inline void Move(QWidget* pWidget, const QPoint& pt)
{
    QTest::mouseMove(pWidget->window()->windowHandle(), InWindow(pWidget, pt));
}

inline void Release(QWidget* pWidget, const QPoint& pt)
{
    QTest::mouseRelease(pWidget->window()->windowHandle(), Qt::LeftButton, {},
                        InWindow(pWidget, pt));
}

// Presses at ptFrom, moves sideways past the drag distance (the drag
// begins), moves to ptTo and releases there.
inline void Drag(QWidget* pFrom, const QPoint& ptFrom, QWidget* pTo, const QPoint& ptTo)
{
    Press(pFrom, ptFrom);
    Move(pFrom, ptFrom + QPoint(6, 0));
    Move(pFrom, ptFrom + QPoint(12, 0));
    Move(pTo, ptTo);
    Release(pTo, ptTo);
}

}  // namespace mouse_drag
