#include "app/wall_pressure_window.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/palette.h"

namespace talven::app {

namespace {

QColor color(int index) {
    const Rgb c = paletteColor(index);
    return QColor(c.r, c.g, c.b);
}

}  // namespace

WallPressureWindow::WallPressureWindow(WallPressurePlot& plot, QWidget* parent)
    : QWidget(parent, Qt::Tool), plot_(plot) {
    setWindowTitle(QString::fromUtf8(kWallPressureTitle));
    setObjectName(QStringLiteral("wallPressureWindow"));
    resize(480, 320);
    setMinimumSize(240, 160);
    plot_.onChange = [this] { update(); };
}

WallPressureWindow::~WallPressureWindow() {
    plot_.onChange = nullptr;
}

void WallPressureWindow::paintEvent(QPaintEvent*) {
    const WallPlotLayout p = layoutWallPressure(plot_.series(), width(), height());
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = painter.fontMetrics();

    painter.setPen(color(7));
    for (const HistoryTick& t : p.cpTicks)
        painter.drawLine(QPointF(p.left, t.pixel), QPointF(p.right, t.pixel));

    painter.setPen(color(0));
    painter.drawLine(QPointF(p.left, p.bottom), QPointF(p.right, p.bottom));
    painter.drawLine(QPointF(p.left, p.top), QPointF(p.left, p.bottom));
    for (const HistoryTick& t : p.xTicks) {
        painter.drawLine(QPointF(t.pixel, p.bottom), QPointF(t.pixel, p.bottom + 5));
        const QString label = QString::fromStdString(t.label);
        painter.drawText(
            QPointF(t.pixel - fm.horizontalAdvance(label) / 2.0, p.bottom + 7 + fm.ascent()),
            label);
    }
    for (const HistoryTick& t : p.cpTicks) {
        painter.drawLine(QPointF(p.left - 5, t.pixel), QPointF(p.left, t.pixel));
        const QString label = QString::fromStdString(t.label);
        painter.drawText(
            QPointF(p.left - 8 - fm.horizontalAdvance(label), t.pixel + fm.ascent() / 2.0 - 1),
            label);
    }
    const QString xCaption = QString::fromUtf8(kWallPressureXCaption);
    painter.drawText(
        QPointF((p.left + p.right) / 2 - fm.horizontalAdvance(xCaption) / 2.0, p.height - 8),
        xCaption);
    const QString yCaption = QString::fromUtf8(kWallPressureYCaption);
    painter.save();
    painter.translate(14, (p.top + p.bottom) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(-fm.horizontalAdvance(yCaption) / 2.0, fm.ascent() / 2.0), yCaption);
    painter.restore();

    painter.setRenderHint(QPainter::Antialiasing, true);
    double legendY = p.top + 12;
    for (const WallPlotCurve& c : p.curves) {
        if (c.pixels.empty()) continue;
        QPainterPath path(QPointF(c.pixels[0].first, c.pixels[0].second));
        for (size_t i = 1; i < c.pixels.size(); ++i)
            path.lineTo(QPointF(c.pixels[i].first, c.pixels[i].second));
        painter.setPen(QPen(color(c.color), 1.5));
        painter.drawPath(path);
        painter.drawLine(QPointF(p.right - 60, legendY - 4), QPointF(p.right - 40, legendY - 4));
        painter.setPen(color(0));
        painter.drawText(QPointF(p.right - 36, legendY), QString::fromStdString(c.solver));
        legendY += 14;
    }
}

}  // namespace talven::app
