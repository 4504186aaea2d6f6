// The diffuser's viscous flow drawn on a canvas (the designer's, or an SVG picture): the tailpipe's
// walls and outlet, velocity arrows on a coarse sample of the cells, their length by speed and
// their colour by speed band, and the separated regions (flow running back, u < 0) hatched.
#pragma once

#include "flow/cfd_diffuser.h"
#include "kernel/curve_document.h"
#include "platform/canvas.h"

namespace talven {

// Palette colours: arrows by speed (fastest band first), the hatching of reversed flow, the walls.
inline constexpr int kCfdSpeedColors[4] = {12, 13, 9, 3};
inline constexpr int kCfdReversedColor = 5;
inline constexpr int kCfdWallColor = 0;

// Draws field (world units) through the view mapping. At most `columns` arrows along and `rows`
// across.
void drawCfdFlow(Canvas& canvas, const ViewMapping& view, const CfdField& field, int columns = 40,
                 int rows = 10);

}  // namespace talven
