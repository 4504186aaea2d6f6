/*
 * Turns recorded primitives into SVG text: each twips coordinate is shifted so the rectangle's
 * left and top become the origin, then divided by 15 to give pixels, written with two decimals;
 * colours come from the palette as hex.
 */
#include <cstdio>
#include <string>

#include "platform/headless/recording_canvas.h"
#include "platform/palette.h"

namespace talven {

namespace {

// A palette index becomes "#rrggbb" in lowercase hex.
std::string colorText(int color) {
    Rgb c = paletteColor(color);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

std::string renderSvg(const std::vector<Primitive>& items, float left, float top, float right,
                      float bottom) {
    // For a rectangle from 0 to 1500 twips wide, w is 100.00; a point at x 750 lands at 50.00.
    constexpr double kTwipsPerPixel = 15.0;
    const double w = (right - left) / kTwipsPerPixel;
    const double h = (bottom - top) / kTwipsPerPixel;
    auto px = [&](double x) { return num((x - left) / kTwipsPerPixel); };
    auto py = [&](double y) { return num((y - top) / kTwipsPerPixel); };
    std::string out;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" viewBox=\"0 0 " + num(w) + " " + num(h) + "\">\n";
    // The white ground is written first, so every primitive lies above it.
    out += "<rect x=\"0\" y=\"0\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"#ffffff\"/>\n";
    for (const auto& p : items) {
        if (p.kind == Primitive::Line) {
            out += "<line x1=\"" + px(p.x1) + "\" y1=\"" + py(p.y1) + "\" x2=\"" + px(p.x2) +
                   "\" y2=\"" + py(p.y2) + "\" stroke=\"" + colorText(p.color) +
                   "\" stroke-width=\"1\"/>\n";
        } else {
            // The radius kept in x2 is a length, so it is only scaled, never shifted.
            out += "<circle cx=\"" + px(p.x1) + "\" cy=\"" + py(p.y1) + "\" r=\"" +
                   num(p.x2 / kTwipsPerPixel) + "\" fill=\"none\" stroke=\"" + colorText(p.color) +
                   "\" stroke-width=\"1\"/>\n";
        }
    }
    out += "</svg>\n";
    return out;
}

}  // namespace talven
