/*
 * Draws the program's pictures in code with QPainter instead of loading images.
 * DrawNavButtonBitmap paints one of four 73 by 49 navigation pictures chosen by bitmap id.
 * DrawToolbarIcon paints a toolbar picture on a 32-unit grid at 16, 24 and 32 pixels, and
 * DrawAppIcon paints the program icon on a 64-unit grid at four sizes. Each picture starts from a
 * transparent canvas, so an id with no drawing gives a fully transparent image.
 */
#include "shell/artwork.h"

#include "res/resource_ids.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

constexpr int kNavWidth = 73;
constexpr int kNavHeight = 49;

// Channel Edit: a television showing a list of channels.
void PaintChannelEdit(QPainter& p)
{
    QLinearGradient body(0, 4, 0, 44);
    body.setColorAt(0, QColor(90, 96, 110));
    body.setColorAt(1, QColor(40, 44, 54));
    p.setPen(QPen(QColor(25, 25, 30), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(10, 4, 53, 36), 5, 5);
    p.setBrush(QColor(200, 228, 250));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(14, 8, 45, 28), 2, 2);
    // Four list rows at y 11, 17.5, 24 and 30.5. Row 1 is the orange selection at full width 30,
    // and the others shorten to 24, 18 and 15 (24 - 3i). All of them lie inside the screen, which
    // spans y 8 to 36.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11 + i * 6.5;
        p.setBrush(QColor(30, 90, 160));
        p.drawRect(QRectF(17, y, 4, 3.5));
        p.setBrush(i == 1 ? QColor(230, 120, 30) : QColor(60, 110, 170));
        p.drawRect(QRectF(24, y, i == 1 ? 30 : 24 - i * 3, 3.5));
    }
    p.setPen(QPen(QColor(40, 44, 54), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28, 41), QPointF(24, 46));
    p.drawLine(QPointF(45, 41), QPointF(49, 46));
}

// NIT Edit: a satellite over a transponder beam.
void PaintNitEdit(QPainter& p)
{
    // The semi-transparent beam (alpha 140) is drawn first so the satellite covers its tip.
    p.setPen(Qt::NoPen);
    QColor beam(250, 210, 60, 140);
    p.setBrush(beam);
    p.drawPolygon(QPolygonF({QPointF(36, 24), QPointF(18, 47), QPointF(54, 47)}));
    // Solar panels.
    p.setPen(QPen(QColor(20, 40, 90), 1));
    // Panels at x 6 and 45, each 22 wide, leave x 29 to 43 free for the body; grid lines fall at x
    // + 5.5, 11 and 16.5, plus a midline at y 16.
    for (int side : {0, 1}) {
        const qreal x = side == 0 ? 6 : 45;
        p.setBrush(QColor(40, 80, 170));
        p.drawRect(QRectF(x, 10, 22, 12));
        p.setPen(QPen(QColor(150, 180, 240), 0.8));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(x + i * 5.5, 10), QPointF(x + i * 5.5, 22));
        p.drawLine(QPointF(x, 16), QPointF(x + 22, 16));
        // Restoring the dark outline pen here gives the second panel the same border as the first.
        p.setPen(QPen(QColor(20, 40, 90), 1));
    }
    // Body and dish.
    p.setBrush(QColor(210, 170, 60));
    p.drawRect(QRectF(29, 8, 14, 16));
    p.setBrush(QColor(235, 235, 240));
    // Angles are in sixteenths of a degree: start 180 and span 180 draw the lower half of the
    // ellipse as the dish bowl.
    p.drawChord(QRectF(28, 20, 16, 10), 180 * 16, 180 * 16);
}

// LNB Edit: a dish with its LNB on the arm.
void PaintLnbEdit(QPainter& p)
{
    QRadialGradient dish(24, 22, 26);
    dish.setColorAt(0, QColor(250, 250, 252));
    dish.setColorAt(1, QColor(160, 165, 175));
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(dish);
    // save and restore limit the -25 degree rotation about (24, 24) to the dish, so the arm lines
    // below stay unrotated.
    p.save();
    p.translate(24, 24);
    p.rotate(-25);
    p.drawEllipse(QRectF(-12, -20, 20, 40));
    p.restore();
    p.setPen(QPen(QColor(70, 70, 80), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 30), QPointF(52, 20));
    p.drawLine(QPointF(22, 38), QPointF(20, 47));
    p.drawLine(QPointF(12, 47), QPointF(30, 47));
    // The LNB itself.
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(40, 120, 60));
    p.save();
    p.translate(56, 18);
    p.rotate(-20);
    p.drawRoundedRect(QRectF(-4, -5, 14, 10), 2, 2);
    p.setBrush(QColor(230, 230, 235));
    p.drawRect(QRectF(-8, -6, 5, 12));
    p.restore();
    p.setPen(QPen(QColor(250, 200, 40), 1.2, Qt::DashLine));
    // A dashed arc from 200 to 260 degrees on the circle centred at (53, 17).
    p.drawArc(QRectF(38, 2, 30, 30), 200 * 16, 60 * 16);
}

// Setting: a gear with a slider.
void PaintSetting(QPainter& p)
{
    const QPointF c(36, 22);
    QPainterPath gear;
    const int teeth = 10;
    // Twenty steps of pi/10 (18 degrees). Even steps draw a chord at radius 19 (a tooth) and odd
    // steps one at radius 15 (a gap). The lineTo from one step's end to the next step's start, at
    // the same angle, draws the radial flank. Example: i = 0 runs from (55, 22) to about (54.1,
    // 27.9).
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i * std::numbers::pi) / teeth;
        const qreal a1 = ((i + 1) * std::numbers::pi) / teeth;
        const qreal r = (i % 2 == 0) ? 19 : 15;
        QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    // With odd-even filling, the inner circle of radius 6 becomes a hole in the gear.
    gear.addEllipse(c, 6, 6);
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(16, 2, 56, 42);
    metal.setColorAt(0, QColor(200, 205, 215));
    metal.setColorAt(1, QColor(95, 100, 115));
    p.setPen(QPen(QColor(50, 52, 60), 1.2));
    p.setBrush(metal);
    p.drawPath(gear);
    p.setPen(QPen(QColor(90, 60, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 45), QPointF(64, 45));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(220, 60, 40));
    p.drawRect(QRectF(44, 41, 6, 8));
}

// A new QPixmap's contents are undefined, so it is cleared to transparent before any drawing.
QPixmap Canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Toolbar pictures, drawn on a 32 x 32 grid.
void PaintToolbar(QPainter& p, int id)
{
    // Every picture starts with this round-joined outline pen; an id not handled below leaves the
    // canvas blank.
    const QPen outline(QColor(40, 40, 50), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(outline);
    switch (id) {
    case ID_FILE_NEW: {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF(
                {QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
        p.drawPolyline(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
        break;
    }
    case ID_FILE_OPEN: {
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(15, 11), QPointF(27, 11),
                                 QPointF(27, 27), QPointF(3, 27)}));
        p.setBrush(QColor(250, 225, 130));
        p.drawPolygon(
                QPolygonF({QPointF(3, 27), QPointF(8, 16), QPointF(31, 16), QPointF(27, 27)}));
        break;
    }
    case ID_FILE_SAVE: {
        p.setBrush(QColor(60, 90, 170));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    }
    case ID_DB_UPLOAD:
    case ID_DB_DOWNLOAD: {
        // A receiver box with an arrow: up out of it (upload from the
        // receiver) or down into it (download to the receiver).
        p.setBrush(QColor(70, 70, 80));
        p.drawRoundedRect(QRectF(3, 21, 26, 8), 2, 2);
        // The lamp and the arrow are filled without an outline; the pen is not set back, so the
        // rest of this case is borderless.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 220, 90));
        p.drawEllipse(QRectF(23, 24, 3, 3));
        const bool bUp = id == ID_DB_UPLOAD;
        p.setBrush(bUp ? QColor(40, 150, 60) : QColor(200, 80, 40));
        QPolygonF arrow =
                bUp ? QPolygonF({QPointF(16, 2), QPointF(25, 11), QPointF(19, 11), QPointF(19, 19),
                                 QPointF(13, 19), QPointF(13, 11), QPointF(7, 11)})
                    : QPolygonF({QPointF(16, 19), QPointF(25, 10), QPointF(19, 10), QPointF(19, 2),
                                 QPointF(13, 2), QPointF(13, 10), QPointF(7, 10)});
        p.drawPolygon(arrow);
        break;
    }
    case ID_RENUMBER: {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        // Three rows ten units apart: digits 1 to 3 sit in cells at y 2, 12 and 22, each followed
        // by a line through the cell's centre at y 7, 17 and 27.
        for (int i = 0; i < 3; ++i) {
            p.setPen(QColor(30, 60, 140));
            p.drawText(QRectF(2, 2 + i * 10, 10, 10), Qt::AlignCenter, QString::number(i + 1));
            p.setPen(QPen(QColor(110, 110, 120), 2));
            p.drawLine(QPointF(14, 7 + i * 10), QPointF(29, 7 + i * 10));
        }
        break;
    }
    case ID_APP_ABOUT: {
        p.setBrush(QColor(250, 245, 200));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        QFont font = p.font();
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(30, 60, 140));
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default:
        break;
    }
}

}  // namespace

QPixmap DrawNavButtonBitmap(int nBitmapId)
{
    QPixmap pixmap = Canvas(kNavWidth, kNavHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (nBitmapId) {
    case IDB_CHANNEL_EDIT:
        PaintChannelEdit(p);
        break;
    case IDB_NIT_EDIT:
        PaintNitEdit(p);
        break;
    case IDB_LNB_EDIT:
        PaintLnbEdit(p);
        break;
    case IDB_SETTING:
        PaintSetting(p);
        break;
    default:
        break;
    }
    return pixmap;
}

QIcon DrawToolbarIcon(int nCommandId)
{
    QIcon icon;
    // Scaling by size/32 maps the 32-unit grid onto each pixmap, e.g. 0.5 at 16 pixels and 0.75 at
    // 24; QIcon then picks among the three by the size requested.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap = Canvas(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        PaintToolbar(p, nCommandId);
        // Painting is ended before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon DrawAppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap = Canvas(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The same scheme on a 64-unit grid: 0.25 at 16 pixels, up to 1.0 at 64.
        p.scale(size / 64.0, size / 64.0);
        // A set-top box under a dish.
        p.setPen(QPen(QColor(40, 40, 50), 2));
        p.setBrush(QColor(230, 232, 240));
        p.drawChord(QRectF(10, 2, 44, 40), 200 * 16, 140 * 16);
        p.drawLine(QPointF(32, 22), QPointF(44, 8));
        QLinearGradient box(0, 36, 0, 60);
        box.setColorAt(0, QColor(80, 86, 100));
        box.setColorAt(1, QColor(30, 32, 40));
        p.setBrush(box);
        p.drawRoundedRect(QRectF(4, 36, 56, 22), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 230, 110));
        p.drawEllipse(QRectF(48, 44, 6, 6));
        p.setBrush(QColor(120, 200, 250));
        p.drawRect(QRectF(12, 44, 24, 6));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
