/*
 * Paints a History as a line chart in a tool window. The constructor hooks the history's onChange
 * to a repaint. Each paint lays the plot out afresh for the window's current size, draws the
 * shared frame and then the curve.
 */
#include "app/history_window.h"

#include <QPainter>
#include <QPainterPath>

#include "app/plot_frame.h"

namespace talven::app {

HistoryWindow::HistoryWindow(History& history, QWidget* parent)
    : QWidget(parent, Qt::Tool), history_(history) {
    setWindowTitle(QString::fromUtf8(kHistoryTitle));
    setObjectName(QStringLiteral("historyWindow"));
    resize(480, 320);
    setMinimumSize(240, 160);
    // Assigning replaces any handler set before. The destructor sets it back to null, so the
    // history never calls update() on a deleted window.
    history_.onChange = [this] { update(); };
}

HistoryWindow::~HistoryWindow() {
    history_.onChange = nullptr;
}

void HistoryWindow::paintEvent(QPaintEvent*) {
    const HistoryPlot p = layoutHistory(history_, width(), height());
    QPainter painter(this);
    paintPlotFrame(painter, rect(),
                   {p.height, p.left, p.top, p.right, p.bottom, p.xTicks, p.yTicks,
                    kHistoryXCaption, kHistoryYCaption});

    if (!p.curve.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The path starts at the first point and joins each later point with a straight segment. A
        // dot of radius 3 then marks the last point recorded.
        QPainterPath path(QPointF(p.curve[0].first, p.curve[0].second));
        for (size_t i = 1; i < p.curve.size(); ++i)
            path.lineTo(QPointF(p.curve[i].first, p.curve[i].second));
        painter.setPen(QPen(paletteQColor(9), 1.5));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteQColor(12));
        painter.drawEllipse(QPointF(p.curve.back().first, p.curve.back().second), 3, 3);
    }
}

}  // namespace talven::app
