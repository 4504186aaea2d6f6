/*
 * Generates NACA 4- and 5-digit sections and the numbers derived from them. A code becomes
 * parameters, each chord station becomes an upper, lower and mean-line point, and makeNaca scales
 * these onto a surface. From a section come the preview measures, world-unit points through a view
 * and the numbered section file text. A plain two-column listing is made straight from the code at
 * unit chord.
 */
#include "naca/naca_section.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

namespace {

// A single as the 7 significant digits it stands for (0.15f -> 0.15, not 0.1500000059604645),
// which is the value pattern formatting of a single shows.
double sevenDigits(float value) {
    if (!std::isfinite(value)) return value;
    char buf[32];
    // %.6e keeps one digit before the point and six after it, seven significant digits in all.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
    return std::strtod(buf, nullptr);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
    // Only spaces are trimmed; empty or all-blank text gives an empty view, which isNacaCode
    // rejects.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool isNacaCode(std::string_view code) {
    if (code.size() != 4 && code.size() != 5) return false;
    for (char c : code)
        if (!isDigit(c)) return false;
    return true;
}

NacaParams nacaParams(std::string_view code, bool* known) {
    NacaParams r;
    bool ok = false;
    // Five characters give m from the first digit, p as half the next two and t from the last two:
    // 23012 gives m 0.02, p 0.15, t 0.12.
    if (code.size() == 5) {
        r.m = static_cast<float>(leadingNumber(code.substr(0, 1)) / 100);
        r.p = static_cast<float>(leadingNumber(code.substr(1, 2)) / 200);
        r.t = static_cast<float>(leadingNumber(code.substr(3, 2)) / 100);
        ok = true;
    } else if (isNacaCode(code)) {
        // Four digits give m in hundredths, p in tenths and t from the last two in hundredths:
        // 2412 gives 0.02, 0.4 and 0.12.
        r.m = static_cast<float>((code[0] - '0') / 100.0);
        r.p = static_cast<float>((code[1] - '0') / 10.0);
        r.t = static_cast<float>(((code[2] - '0') * 10 + (code[3] - '0')) / 100.0);
        ok = true;
    }
    if (known) *known = ok;
    return r;
}

// Station 0 is the leading edge. Stations 1 to 4 cluster near it at 0.001, 0.0025, 0.005 and
// 0.0075, 5 to 103 step by 0.01 from 0.01 to 0.99, 104 is 0.995, and anything from 105 up is the
// trailing edge 1.
double nacaStation(int i) {
    if (i <= 0) return 0;
    if (i == 1) return 0.001;
    if (i <= 4) return 0.0025 * (i - 1);
    if (i <= 103) return (i - 4) / 100.0;
    if (i == 104) return 0.995;
    return 1;
}

NacaChordPoint nacaChordPoint(const NacaParams& params, double x) {
    const double m = params.m, p = params.p, t = params.t;
    // Mean line: one parabola ahead of the highest point, another behind it.
    const bool ahead = x < p;
    const double q = ahead ? p : 1 - p;
    const double yc =
        ahead ? m / (p * p) * (2 * p * x - x * x) : m / (q * q) * (1 - x * x - 2 * p * (1 - x));
    const double slope = 2 * m / (q * q) * (p - x);
    // Thickness; the coefficients sum to zero, so the trailing edge is closed.
    const double yt = t / 0.2 *
                      (0.2969 * std::sqrt(x) - 0.126 * x - 0.3537 * x * x + 0.2843 * x * x * x -
                       0.1015 * x * x * x * x);
    // The thickness is laid off normal to the mean line, with the sine and cosine of its slope
    // angle taken from the slope without an atan call.
    const double w = std::sqrt(1 + slope * slope);
    const double sinA = slope / w, cosA = 1 / w;
    return {x - yt * sinA, yc + yt * cosA, x + yt * sinA, yc - yt * cosA, x, yc};
}

void makeNaca(std::string_view code, float scale, float x0, float y0, NacaSection& section,
              float& t, float& p) {
    bool known = false;
    const NacaParams params = nacaParams(code, &known);
    // t and p are written only for a known code, so callers start them at 0.
    if (known) {
        t = params.t;
        p = params.p;
    }
    for (auto* v : {&section.xu, &section.yu, &section.xl, &section.yl, &section.xc, &section.yc})
        v->assign(kNacaPoints, 0.0f);
    const double s = scale;
    auto outX = [&](double x) { return static_cast<float>(x * s + x0); };
    // y is negated as in ViewMapping::toCanvasY, so a higher chord point gets a smaller surface y.
    auto outY = [&](double y) { return static_cast<float>(-y * s + y0); };
    for (int i = 0; i < kNacaPoints; ++i) {
        const NacaChordPoint c = nacaChordPoint(params, nacaStation(i));
        section.xu[i] = outX(c.xu);
        section.yu[i] = outY(c.yu);
        section.xl[i] = outX(c.xl);
        section.yl[i] = outY(c.yl);
        section.xc[i] = outX(c.xc);
        section.yc[i] = outY(c.yc);
    }
}

bool sectionFinite(const NacaSection& section) {
    for (const auto* v :
         {&section.xu, &section.yu, &section.xl, &section.yl, &section.xc, &section.yc})
        for (float f : *v)
            if (!std::isfinite(f)) return false;
    return true;
}

bool NacaMeasures::finite() const {
    return std::isfinite(thickness) && std::isfinite(highest) && std::isfinite(area);
}

NacaMeasures nacaMeasures(const NacaSection& preview, float t, float p, float chord) {
    NacaMeasures r;
    // For 0015 and a chord of 100 this gives a thickness of 15 and a highest point of 0.
    r.thickness = static_cast<float>(static_cast<double>(t) * chord);
    r.highest = static_cast<float>(static_cast<double>(p) * chord);
    // The two running sums are singles, rounded after every addition.
    auto trapezoids = [&](const std::vector<float>& xs, const std::vector<float>& ys) {
        float sum = 0;
        for (size_t i = 1; i < xs.size() && i < ys.size(); ++i)
            sum = static_cast<float>(static_cast<double>(sum) +
                                     (static_cast<double>(ys[i - 1]) + ys[i]) / 2 *
                                         (static_cast<double>(xs[i]) - xs[i - 1]));
        return sum;
    };
    const float upper = trapezoids(preview.xu, preview.yu);
    const float lower = trapezoids(preview.xl, preview.yl);
    const double c = chord;
    // Each sum is the area under one surface in preview units. Their difference divided by the
    // preview scale squared is the area at unit chord, which is then scaled by the chord squared;
    // fabs makes the direction of the surface's y axis irrelevant.
    r.area = static_cast<float>(std::fabs(static_cast<double>(upper) - lower) / kPreviewScale /
                                kPreviewScale * c * c);
    return r;
}

std::string measureText(float value) {
    return formatPattern(sevenDigits(value), "####0.0####");
}

std::string sectionFileNumber(float value) {
    return formatPattern(sevenDigits(value), "#######0.0#######");
}

bool sectionWorldPoints(const NacaSection& canvasSection, ViewMapping& view, std::vector<float>& x,
                        std::vector<float>& y, std::string* error) {
    const NacaSection& s = canvasSection;
    if (s.xu.size() != kNacaPoints || s.xl.size() != kNacaPoints) {
        if (error) *error = "No section has been drawn.";
        return false;
    }
    x.clear();
    y.clear();
    auto point = [&](float cx, float cy) {
        float wx = 0, wy = 0;
        try {
            // view is not const because toWorldX and toWorldY reset a zoom below 1e-7 to 1.
            wx = view.toWorldX(cx);
            wy = view.toWorldY(cy);
        } catch (const EvaluationError&) {  // beyond single range
            return false;
        }
        if (!std::isfinite(wx) || !std::isfinite(wy)) return false;
        x.push_back(wx);
        y.push_back(wy);
        return true;
    };
    bool ok = true;
    // The upper surface runs from the trailing edge to the leading edge, then the lower one back
    // to the trailing edge, so the leading edge appears twice; on failure x and y keep the points
    // read so far.
    for (int i = kNacaPoints - 1; i >= 0 && ok; --i) ok = point(s.xu[i], s.yu[i]);
    for (int i = 0; i < kNacaPoints && ok; ++i) ok = point(s.xl[i], s.yl[i]);
    if (!ok && error) *error = "The section lies outside the range of world coordinates.";
    return ok;
}

bool sectionFileText(const NacaSection& canvasSection, ViewMapping& view, std::string& contents,
                     std::string* error) {
    std::vector<float> x, y;
    if (!sectionWorldPoints(canvasSection, view, x, y, error)) return false;
    TextWriter w;
    for (size_t k = 0; k < x.size(); ++k) {
        // Indices run 105 .. 0 over the upper surface, then 0 .. 105 over the lower one.
        const int i = k < kNacaPoints ? kNacaPoints - 1 - static_cast<int>(k)
                                      : static_cast<int>(k) - kNacaPoints;
        w.number(static_cast<float>(i)).zone();
        w.text(sectionFileNumber(x[k])).zone();
        w.text(sectionFileNumber(y[k])).endLine();
    }
    contents = w.contents();
    return true;
}

std::string seligText(std::string_view code) {
    // The listing works at unit chord straight from the parameters, with no scale, no view and no
    // rounding to single.
    const NacaParams params = nacaParams(code);
    std::string out = "NACA " + std::string(code) + "\n";
    auto pair = [&](double x, double y) {
        // Values that print as zero are written as "0.000000", never "-0.000000".
        if (std::fabs(x) < 5e-7) x = 0;
        if (std::fabs(y) < 5e-7) y = 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%9.6f %9.6f\n", x, y);
        out += buf;
    };
    for (int i = kNacaPoints - 1; i >= 0; --i) {
        const NacaChordPoint c = nacaChordPoint(params, nacaStation(i));
        pair(c.xu, c.yu);
    }
    // The lower surface starts at station 1, so unlike in the section file the leading edge is
    // listed once.
    for (int i = 1; i < kNacaPoints; ++i) {
        const NacaChordPoint c = nacaChordPoint(params, nacaStation(i));
        pair(c.xl, c.yl);
    }
    return out;
}

bool safeSectionFileName(std::string_view code) {
    for (char c : code) {
        const auto u = static_cast<unsigned char>(c);
        // The two folder separators, control characters below 0x20 and DEL are refused; an empty
        // code passes.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace talven
