#include "app/history_window.h"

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

HistoryWindow::HistoryWindow(History& history, QWidget* parent)
    : QWidget(parent, Qt::Tool), history_(history) {
    setWindowTitle(QString::fromUtf8(kHistoryTitle));
    setObjectName(QStringLiteral("historyWindow"));
    resize(480, 320);
    setMinimumSize(240, 160);
    history_.onChange = [this] { update(); };
}

HistoryWindow::~HistoryWindow() {
    history_.onChange = nullptr;
}

void HistoryWindow::paintEvent(QPaintEvent*) {
    const HistoryPlot p = layoutHistory(history_, width(), height());
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = painter.fontMetrics();

    painter.setPen(color(7));
    for (const HistoryTick& t : p.yTicks)
        painter.drawLine(QPointF(p.left, t.pixel), QPointF(p.right, t.pixel));

    painter.setPen(color(0));
    painter.drawLine(QPointF(p.left, p.bottom), QPointF(p.right, p.bottom));
    painter.drawLine(QPointF(p.left, p.top), QPointF(p.left, p.bottom));
    for (const HistoryTick& t : p.xTicks) {
        painter.drawLine(QPointF(t.pixel, p.bottom), QPointF(t.pixel, p.bottom + 5));
        const QString label = QString::fromStdString(t.label);
        const double w = fm.horizontalAdvance(label);
        painter.drawText(QPointF(t.pixel - w / 2, p.bottom + 7 + fm.ascent()), label);
    }
    for (const HistoryTick& t : p.yTicks) {
        painter.drawLine(QPointF(p.left - 5, t.pixel), QPointF(p.left, t.pixel));
        const QString label = QString::fromStdString(t.label);
        const double w = fm.horizontalAdvance(label);
        painter.drawText(QPointF(p.left - 8 - w, t.pixel + fm.ascent() / 2.0 - 1), label);
    }
    const QString xCaption = QString::fromUtf8(kHistoryXCaption);
    painter.drawText(
        QPointF((p.left + p.right) / 2 - fm.horizontalAdvance(xCaption) / 2.0, p.height - 8),
        xCaption);
    const QString yCaption = QString::fromUtf8(kHistoryYCaption);
    painter.save();
    painter.translate(14, (p.top + p.bottom) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(-fm.horizontalAdvance(yCaption) / 2.0, fm.ascent() / 2.0), yCaption);
    painter.restore();

    if (!p.curve.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path(QPointF(p.curve[0].first, p.curve[0].second));
        for (size_t i = 1; i < p.curve.size(); ++i)
            path.lineTo(QPointF(p.curve[i].first, p.curve[i].second));
        painter.setPen(QPen(color(9), 1.5));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(12));
        painter.drawEllipse(QPointF(p.curve.back().first, p.curve.back().second), 3, 3);
    }
}

}  // namespace talven::app
