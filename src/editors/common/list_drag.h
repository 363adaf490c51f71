#pragma once
// What the list views' drags share: the window under the pointer and the
// image window that follows it.

#include <QPixmap>
#include <QPoint>

#include <memory>

class QLabel;
class QWidget;

namespace list_drag {

// The widget under a screen point. Where the platform cannot tell (the
// offscreen platform), the visible top-level windows are searched by their
// geometry; windows that take no input (drag images) are skipped.
QWidget* WindowFromPoint(const QPoint& ptGlobal);

// A frameless window showing image with its point (8, 8) at ptGlobal.
std::unique_ptr<QLabel> MakeImageWindow(const QPixmap& image, const QPoint& ptGlobal);

// The point of the image window that sits under the pointer.
inline constexpr QPoint kHotSpot{8, 8};

}  // namespace list_drag
