/*
 * Draws each tool-button picture with QPainter calls on a 16 by 16 unit grid, looks pictures up by
 * name and renders them into square pixmaps. Each draw function is a plain Painter function
 * pointer paired with its name in kIcons; painterFor searches that table, and toolPixmap scales
 * the painter so the 16-unit drawing fills the requested side, optionally fading it under a
 * caption. Several pictures share helpers: folder and disk give the open and save shapes, dots
 * adds the data marks, and drawFit reuses drawShowData.
 */
#include "platform/qt/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace talven::qt {

namespace {

using Painter = void (*)(QPainter&);

const QColor kInk(30, 30, 30);
const QColor kFolder(230, 190, 60);
const QColor kDisk(40, 80, 170);
const QColor kCurve1(0, 0, 0);
const QColor kCurve2(0, 0, 255);
const QColor kPoint(0, 0, 128);
const QColor kData(220, 0, 0);

// Round caps and joins keep short strokes and corners from looking clipped once the grid is scaled
// up; w is in grid units, so the line grows with the pixmap.
QPen pen(const QColor& c, double w = 1.0) {
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void folder(QPainter& p) {
    p.setPen(pen(kInk, 0.8));
    p.setBrush(kFolder.darker(115));
    p.drawPolygon(QPolygonF({{1, 4}, {5.5, 4}, {7, 5.5}, {14, 5.5}, {14, 13.5}, {1, 13.5}}));
    p.setBrush(kFolder);
    p.drawPolygon(QPolygonF({{1, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
}

void disk(QPainter& p) {
    p.setPen(pen(kInk, 0.8));
    p.setBrush(kDisk);
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {13, 1.5}, {14.5, 3}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
    p.setBrush(kDisk);
    p.drawRect(QRectF(9.5, 2.5, 1.5, 3));
}

// Four red dots placed relative to (x, y) and spanning 6 by 4 units; dots(p, 8.8, 1) puts them at
// x 8.8 to 14.8, inside the sheet drawOpenData draws. The pen is turned off so the dots have no
// outline.
void dots(QPainter& p, double x, double y) {
    p.setPen(Qt::NoPen);
    p.setBrush(kData);
    const double pts[4][2] = {{0, 4}, {2, 2}, {4, 1}, {6, 2.5}};
    for (auto& d : pts) p.drawEllipse(QPointF(x + d[0], y + d[1]), 1.1, 1.1);
}

void drawOpen(QPainter& p) {
    folder(p);
}
void drawSave(QPainter& p) {
    disk(p);
}

void drawOpenData(QPainter& p) {
    folder(p);
    p.setBrush(Qt::white);
    p.setPen(pen(kInk, 0.6));
    p.drawRect(QRectF(8, 0.5, 7.5, 6));
    dots(p, 8.8, 1);
}

void drawSaveData(QPainter& p) {
    disk(p);
    dots(p, 4.8, 9.8);
}

void drawNotepad(QPainter& p) {
    p.setPen(pen(kInk, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 2, 10.5, 13));
    p.setPen(pen(QColor(90, 90, 200), 0.7));
    for (double y = 6; y < 14; y += 2) p.drawLine(QPointF(5, y), QPointF(12, y));
    p.setPen(pen(kInk, 1.0));
    for (double x = 4.5; x < 13; x += 2.5) p.drawLine(QPointF(x, 0.8), QPointF(x, 3.2));
}

void drawCalculator(QPainter& p) {
    p.setPen(pen(kInk, 0.8));
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(2.5, 0.8, 11, 14.5), 1.5, 1.5);
    p.setBrush(QColor(190, 230, 190));
    p.drawRect(QRectF(4, 2.3, 8, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.drawRect(QRectF(4 + c * 3, 7 + r * 2.7, 2, 1.8));
}

// Arc angles are in sixteenths of a degree, so the circle starts at 60 degrees and runs 280,
// leaving an 80 degree gap on the right; the triangle sits near the arc's start as its arrowhead.
void drawRedraw(QPainter& p) {
    p.setPen(pen(QColor(0, 110, 0), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 110, 0));
    p.drawPolygon(QPolygonF({{9.5, 0.5}, {14, 2.8}, {9.8, 5.8}}));
}

QPainterPath sCurve() {
    QPainterPath path(QPointF(1.5, 13));
    path.cubicTo(QPointF(4, 0), QPointF(11, 16), QPointF(14.5, 3));
    return path;
}

void drawShowCurves(QPainter& p) {
    p.setPen(pen(kCurve1, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sCurve());
}

void drawShowPoints(QPainter& p) {
    QPolygonF poly({{1.5, 13}, {4.5, 3}, {11, 13}, {14.5, 3}});
    p.setPen(pen(QColor(0, 128, 128), 0.9));
    p.drawPolyline(poly);
    p.setPen(pen(kPoint, 1.0));
    p.setBrush(Qt::white);
    for (const QPointF& q : poly) p.drawEllipse(q, 1.5, 1.5);
}

void drawShowData(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kData);
    const double pts[][2] = {{2, 12}, {4, 8.5}, {6, 6.5}, {8, 6}, {10, 7}, {12, 9}, {14, 12.5}};
    for (auto& d : pts) p.drawEllipse(QPointF(d[0], d[1]), 1.3, 1.3);
}

// The dash pattern counts in pen widths: 1.5 on, 1.5 off.
void axisLine(QPainter& p, QPointF a, QPointF b) {
    QPen dotted = pen(QColor(120, 120, 120), 0.8);
    dotted.setDashPattern({1.5, 1.5});
    p.setPen(dotted);
    p.drawLine(a, b);
}

// The lower curve is the upper one reflected about the axis at y 8 (control y 0 becomes 16), drawn
// in the second colour.
void drawHMirror(QPainter& p) {
    axisLine(p, {0.5, 8}, {15.5, 8});
    p.setBrush(Qt::NoBrush);
    QPainterPath top(QPointF(1.5, 7));
    top.cubicTo(QPointF(4, 0), QPointF(11, 0), QPointF(14.5, 6));
    p.setPen(pen(kCurve1, 1.4));
    p.drawPath(top);
    QPainterPath bottom(QPointF(1.5, 9));
    bottom.cubicTo(QPointF(4, 16), QPointF(11, 16), QPointF(14.5, 10));
    p.setPen(pen(kCurve2, 1.4));
    p.drawPath(bottom);
}

void drawVMirror(QPainter& p) {
    axisLine(p, {8, 0.5}, {8, 15.5});
    p.setBrush(Qt::NoBrush);
    QPainterPath left(QPointF(7, 1.5));
    left.cubicTo(QPointF(0, 4), QPointF(0, 11), QPointF(6, 14.5));
    p.setPen(pen(kCurve1, 1.4));
    p.drawPath(left);
    QPainterPath right(QPointF(9, 1.5));
    right.cubicTo(QPointF(16, 4), QPointF(16, 11), QPointF(10, 14.5));
    p.setPen(pen(kCurve2, 1.4));
    p.drawPath(right);
}

void drawMultiply(QPainter& p) {
    p.setPen(pen(QColor(150, 150, 150), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 9, 5.5, 5.5));
    p.setPen(pen(kCurve2, 1.2));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(kInk, 1.3));
    p.drawLine(QPointF(5, 11), QPointF(12, 4));
    p.drawLine(QPointF(12, 4), QPointF(8.5, 4));
    p.drawLine(QPointF(12, 4), QPointF(12, 7.5));
}

void drawProperties(QPainter& p) {
    QPainterPath area(QPointF(1.5, 14));
    area.lineTo(1.5, 9);
    area.cubicTo(QPointF(5, 1), QPointF(10, 1), QPointF(14.5, 8));
    area.lineTo(14.5, 14);
    area.closeSubpath();
    p.setPen(pen(kCurve1, 1.0));
    p.setBrush(QColor(150, 200, 255));
    p.drawPath(area);
    QFont f;
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(2, 7, 12, 7), Qt::AlignCenter, QStringLiteral("A"));
}

void drawFit(QPainter& p) {
    drawShowData(p);
    p.setPen(pen(kCurve1, 1.1));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(1.5, 12.5));
    path.cubicTo(QPointF(5, 3), QPointF(11, 3), QPointF(14.5, 13));
    p.drawPath(path);
}

void drawNaca(QPainter& p) {
    QPainterPath foil(QPointF(15, 9));
    foil.cubicTo(QPointF(10, 5), QPointF(3, 3.5), QPointF(1, 7.5));
    foil.cubicTo(QPointF(2, 10.5), QPointF(9, 10.5), QPointF(15, 9));
    p.setPen(pen(kInk, 0.9));
    p.setBrush(QColor(170, 170, 190));
    p.drawPath(foil);
}

void drawFlow(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0, 90, 200), 1.1));
    for (double y : {3.5, 8.0, 12.5}) {
        QPainterPath s(QPointF(1, y));
        s.cubicTo(QPointF(5, y - 2.5), QPointF(8, y + 2.5), QPointF(12, y));
        p.drawPath(s);
        p.drawLine(QPointF(12, y), QPointF(14.5, y));
        p.drawLine(QPointF(14.5, y), QPointF(12.8, y - 1.5));
        p.drawLine(QPointF(14.5, y), QPointF(12.8, y + 1.5));
    }
}

// Five vertical lines rise from the bottom to a wall at 14 - 10 sin(pi t): at t = 0.5 the wall is
// at 4, at both ends at 14. Four rows then blend from the bottom (f = 0) to that wall (f = 1),
// each traced in 16 segments; for f = 1/3 at t = 0.5 the row lies at 14.5 + (4 - 14.5) / 3 = 11.
void drawGrid(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0, 120, 0), 0.8));
    for (int i = 0; i <= 4; ++i) {
        double t = i / 4.0;
        double top = 14 - 10 * std::sin(t * 3.14159);  // the upper wall bulges
        double x = 1.5 + 13 * t;
        p.drawLine(QPointF(x, 14.5), QPointF(x, top));
    }
    for (int j = 0; j <= 3; ++j) {
        double f = j / 3.0;
        QPainterPath row(QPointF(1.5, 14.5 - 0.5 * f));
        for (int i = 1; i <= 16; ++i) {
            double t = i / 16.0;
            double top = 14 - 10 * std::sin(t * 3.14159);
            row.lineTo(1.5 + 13 * t, 14.5 + (top - 14.5) * f);
        }
        p.drawPath(row);
    }
}

struct Entry {
    const char* name;
    Painter paint;
};

// The table order is the search order; a repeated name would only ever reach its first entry.
constexpr std::array<Entry, 18> kIcons = {{
    {"open", drawOpen},
    {"save", drawSave},
    {"opendata", drawOpenData},
    {"savedata", drawSaveData},
    {"notepad", drawNotepad},
    {"calculator", drawCalculator},
    {"redraw", drawRedraw},
    {"showcurves", drawShowCurves},
    {"showpoints", drawShowPoints},
    {"showdata", drawShowData},
    {"hmirror", drawHMirror},
    {"vmirror", drawVMirror},
    {"multiply", drawMultiply},
    {"properties", drawProperties},
    {"fit", drawFit},
    {"naca", drawNaca},
    {"flow", drawFlow},
    {"grid", drawGrid},
}};

// Exact, case-sensitive match over every entry; nullptr for any other name, which both public
// functions take as unknown.
Painter painterFor(const std::string& name) {
    for (const Entry& e : kIcons)
        if (name == e.name) return e.paint;
    return nullptr;
}

}  // namespace

bool hasToolIcon(const std::string& name) {
    return painterFor(name) != nullptr;
}

// A null pixmap for an unknown name or a side of zero or less. The scale by side / 16 sits inside
// save/restore, so the picture fills the square while the caption afterwards is laid out in real
// pixels; side 24 scales by 1.5 and maps grid point (8, 8) to (12, 12).
QPixmap toolPixmap(const std::string& name, int side, const QString& caption) {
    Painter paint = painterFor(name);
    if (!paint || side <= 0) return QPixmap();
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A caption of only spaces counts as none; with one, the picture is drawn at 35% opacity and
    // the text over it at full opacity.
    const bool captioned = !caption.trimmed().isEmpty();
    if (captioned) p.setOpacity(0.35);
    p.save();
    p.scale(side / 16.0, side / 16.0);
    paint(p);
    p.restore();
    if (captioned) {
        p.setOpacity(1.0);
        QFont f;
        // Text height is three quarters of the side with a floor of 6 pixels: side 24 gives 18,
        // side 4 gives 6.
        f.setPixelSize(std::max(side * 3 / 4, 6));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(200, 0, 0));
        p.drawText(pm.rect(), Qt::AlignCenter, caption.trimmed());
    }
    return pm;
}

}  // namespace talven::qt
