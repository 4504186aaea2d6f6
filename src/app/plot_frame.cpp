/*
 * Draws the frame the plot windows share and maps palette indices to Qt colours. Callers lay out
 * the pixels first: paintPlotFrame only draws the plot area, ticks and captions the PlotFrame
 * hands it. It does no scaling of its own.
 */
#include "app/plot_frame.h"

#include "platform/palette.h"

namespace talven::app {

QColor paletteQColor(int index) {
    const Rgb c = paletteColor(index);
    return QColor(c.r, c.g, c.b);
}

void paintPlotFrame(QPainter& painter, const QRect& area, const PlotFrame& p) {
    painter.fillRect(area, Qt::white);
    // Lines and ticks are drawn without antialiasing. The plot windows turn it back on before
    // drawing their curves.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = painter.fontMetrics();

    // Grid lines go first, so the axes and ticks drawn after them lie on top.
    painter.setPen(paletteQColor(7));
    for (const HistoryTick& t : p.yTicks)
        painter.drawLine(QPointF(p.left, t.pixel), QPointF(p.right, t.pixel));

    painter.setPen(paletteQColor(0));
    painter.drawLine(QPointF(p.left, p.bottom), QPointF(p.right, p.bottom));
    painter.drawLine(QPointF(p.left, p.top), QPointF(p.left, p.bottom));
    for (const HistoryTick& t : p.xTicks) {
        painter.drawLine(QPointF(t.pixel, p.bottom), QPointF(t.pixel, p.bottom + 5));
        const QString label = QString::fromStdString(t.label);
        const double w = fm.horizontalAdvance(label);
        // Each x label is centred under its tick by half its advance width, with its top 7 pixels
        // below the axis. For example, a 20-pixel label at tick 100 starts at x 90.
        painter.drawText(QPointF(t.pixel - w / 2, p.bottom + 7 + fm.ascent()), label);
    }
    for (const HistoryTick& t : p.yTicks) {
        painter.drawLine(QPointF(p.left - 5, t.pixel), QPointF(p.left, t.pixel));
        const QString label = QString::fromStdString(t.label);
        const double w = fm.horizontalAdvance(label);
        // Y labels end 8 pixels left of the axis. They are lowered by half the ascent to sit about
        // level with their tick.
        painter.drawText(QPointF(p.left - 8 - w, t.pixel + fm.ascent() / 2.0 - 1), label);
    }
    const QString xCaption = QString::fromUtf8(p.xCaption);
    painter.drawText(
        QPointF((p.left + p.right) / 2 - fm.horizontalAdvance(xCaption) / 2.0, p.height - 8),
        xCaption);
    const QString yCaption = QString::fromUtf8(p.yCaption);
    painter.save();
    // The origin moves 14 pixels from the left edge, to the plot's mid-height, and turns a quarter
    // anticlockwise, so the caption reads upwards, centred on the plot area. Save and restore keep
    // the rotation off any later drawing.
    painter.translate(14, (p.top + p.bottom) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(-fm.horizontalAdvance(yCaption) / 2.0, fm.ascent() / 2.0), yCaption);
    painter.restore();
}

}  // namespace talven::app
