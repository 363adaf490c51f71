/*
 * Draws the list header's sort indicator. MakeSortArrow paints an etched triangle for either
 * direction. paintSection lets the base class paint the section, then overlays the pixmap the
 * model gives under the sort-arrow role, just after the title.
 */
#include "editors/common/sort_header_view.h"

#include "editors/common/record_list_ctrl.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygon>

CSortHeaderView::CSortHeaderView(QWidget* pParent) : QHeaderView(Qt::Horizontal, pParent) {}

QPixmap CSortHeaderView::MakeSortArrow(bool bAscending)
{
    // An etched triangle: the light edge on the side facing the light
    // (top left), the shadow edge opposite, drawn in the palette's 3D
    // colours so it follows the system look.
    constexpr int kSize = 14;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    const QPalette palette;
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Ascending puts the apex at the top (y 3) and the base at y 10; descending mirrors this
    // inside the 14-pixel square.
    const QPoint apex = bAscending ? QPoint(7, 3) : QPoint(7, 10);
    const QPoint left = bAscending ? QPoint(3, 10) : QPoint(3, 3);
    const QPoint right = bAscending ? QPoint(11, 10) : QPoint(11, 3);
    if (bAscending) {
        painter.setPen(shadow);
        painter.drawLine(apex, left);
        painter.setPen(light);
        painter.drawLine(apex, right);
        painter.drawLine(left, right);
    } else {
        painter.setPen(shadow);
        painter.drawLine(left, right);
        painter.drawLine(left, apex);
        painter.setPen(light);
        painter.drawLine(apex, right);
    }
    return pixmap;
}

void CSortHeaderView::paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const
{
    QHeaderView::paintSection(pPainter, rect, nLogicalIndex);
    if (!model())
        return;
    const QVariant arrow =
            model()->headerData(nLogicalIndex, orientation(), CRecordListCtrl::kSortArrowRole);
    // Sections without an arrow give no pixmap or a null one, and get only the plain painting.
    if (!arrow.canConvert<QPixmap>())
        return;
    const QPixmap pixmap = arrow.value<QPixmap>();
    if (pixmap.isNull())
        return;
    const QString strTitle =
            model()->headerData(nLogicalIndex, orientation(), Qt::DisplayRole).toString();
    constexpr int kMargin = 6;
    // With a 40-pixel title in a section starting at x 100, x = 100 + 6 + 40 + 6 = 152.
    int x = rect.left() + kMargin + fontMetrics().horizontalAdvance(strTitle) + kMargin;
    // In a narrow section the arrow is pulled left to end 2 pixels inside the right edge, even
    // over the title.
    x = qMin(x, rect.right() - pixmap.width() - 2);
    const int y = rect.top() + (rect.height() - pixmap.height()) / 2;
    pPainter->save();
    // The clip keeps the arrow out of neighbouring sections, and the save and restore leave the
    // painter as it was.
    pPainter->setClipRect(rect);
    pPainter->drawPixmap(x, y, pixmap);
    pPainter->restore();
}
