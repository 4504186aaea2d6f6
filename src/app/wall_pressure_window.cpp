/*
 * Shows the wall pressure model in a tool window. Construction hooks the model's onChange to a
 * repaint. Each paint lays out the model's series for the current size and draws the shared frame
 * with the Cp ticks. It then draws each curve with a legend row.
 */
#include "app/wall_pressure_window.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/plot_frame.h"

namespace talven::app {

WallPressureWindow::WallPressureWindow(WallPressurePlot& plot, QWidget* parent)
    : QWidget(parent, Qt::Tool), plot_(plot) {
    setWindowTitle(QString::fromUtf8(kWallPressureTitle));
    setObjectName(QStringLiteral("wallPressureWindow"));
    resize(480, 320);
    setMinimumSize(240, 160);
    // The destructor sets this back to null, so the model never calls update() on a deleted
    // window.
    plot_.onChange = [this] { update(); };
}

WallPressureWindow::~WallPressureWindow() {
    plot_.onChange = nullptr;
}

void WallPressureWindow::paintEvent(QPaintEvent*) {
    const WallPlotLayout p = layoutWallPressure(plot_.series(), width(), height());
    QPainter painter(this);
    paintPlotFrame(painter, rect(),
                   {p.height, p.left, p.top, p.right, p.bottom, p.xTicks, p.cpTicks,
                    kWallPressureXCaption, kWallPressureYCaption});

    painter.setRenderHint(QPainter::Antialiasing, true);
    // The legend's names end inside the plot area.
    const QFontMetrics fm = painter.fontMetrics();
    // The legend's names start 36 pixels left of the plot's right edge, or further left when a
    // solver name plus 4 pixels would not fit. For example, with right at 400 and a 50-pixel name,
    // legendX becomes 346.
    double legendX = p.right - 36;
    for (const WallPlotCurve& c : p.curves)
        legendX =
            std::min(legendX, p.right - 4 - fm.horizontalAdvance(QString::fromStdString(c.solver)));
    double legendY = p.top + 12;
    for (const WallPlotCurve& c : p.curves) {
        // A curve without pixels is skipped and takes no legend row, so the rows stay 14 pixels
        // apart with no gaps.
        if (c.pixels.empty()) continue;
        QPainterPath path(QPointF(c.pixels[0].first, c.pixels[0].second));
        for (size_t i = 1; i < c.pixels.size(); ++i)
            path.lineTo(QPointF(c.pixels[i].first, c.pixels[i].second));
        painter.setPen(QPen(paletteQColor(c.color), 1.5));
        painter.drawPath(path);
        // The legend sample is a 20-pixel stroke in the curve's own pen. It ends 4 pixels before
        // the name and lies 4 pixels above the text's baseline.
        painter.drawLine(QPointF(legendX - 24, legendY - 4), QPointF(legendX - 4, legendY - 4));
        painter.setPen(paletteQColor(0));
        painter.drawText(QPointF(legendX, legendY), QString::fromStdString(c.solver));
        legendY += 14;
    }
}

}  // namespace talven::app
