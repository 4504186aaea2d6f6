// A canvas that keeps every primitive drawn since the last clear, so tests can assert on the
// painting and the SVG writer can render it.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace talven {

struct Primitive {
    enum Kind { Line, Circle } kind;
    float x1, y1, x2, y2;  // a circle keeps its centre in x1, y1 and its radius in x2
    int color;
};

class RecordingCanvas : public Canvas {
  public:
    std::vector<Primitive> items;  // since the last clear
    int clears = 0;

    void clear() override {
        items.clear();
        ++clears;
    }
    void line(float x1, float y1, float x2, float y2, int color) override {
        items.push_back({Primitive::Line, x1, y1, x2, y2, color});
    }
    void circle(float x, float y, float radius, int color) override {
        items.push_back({Primitive::Circle, x, y, radius, 0, color});
    }

    size_t count(Primitive::Kind kind, int color) const {
        size_t n = 0;
        for (const auto& p : items)
            if (p.kind == kind && p.color == color) ++n;
        return n;
    }
};

// Renders recorded primitives as an SVG picture of the given twips rectangle, scaled to pixels
// at 15 twips a pixel, in the palette's colours, on a white ground.
std::string renderSvg(const std::vector<Primitive>& items, float left, float top, float right,
                      float bottom);

}  // namespace talven
