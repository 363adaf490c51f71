#include "editors/common/list_drag.h"

#include <QApplication>
#include <QLabel>

namespace list_drag {

QWidget* WindowFromPoint(const QPoint& ptGlobal)
{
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
        return pChild ? pChild : pWindow;
    }
    return nullptr;
}

std::unique_ptr<QLabel> MakeImageWindow(const QPixmap& image, const QPoint& ptGlobal)
{
    auto pWindow = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                             Qt::WindowTransparentForInput);
    pWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
    pWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    pWindow->setPixmap(image);
    pWindow->resize(image.size().expandedTo(QSize(1, 1)));
    pWindow->move(ptGlobal - kHotSpot);
    if (!image.isNull())
        pWindow->show();
    return pWindow;
}

}  // namespace list_drag
