// Small pictures for the buttons that have no caption, drawn in code on a 16 x 16 grid and
// scaled to the button.
#pragma once

#include <QPixmap>
#include <string>

namespace talven::qt {

// True for the picture names the designer gives its buttons ("open", "save", "opendata",
// "savedata", "notepad", "calculator", "redraw", "showcurves", "showpoints", "showdata",
// "hmirror", "vmirror", "multiply", "properties", "fit", "naca", "flow", "grid").
bool hasToolIcon(const std::string& name);

// The picture, side pixels square, transparent around it; empty for unknown names. A non-blank
// caption is written over a faded picture (a toggle button reads " x " while its layer is
// hidden).
QPixmap toolPixmap(const std::string& name, int side, const QString& caption = QString());

}  // namespace talven::qt
