/*
 * Computes the Calculation dialog's texts from the document's evaluated curves and the data file's
 * points, converting canvas coordinates to world units through the view. Each part walks its
 * points once, accumulating length from world distances, signed area from trapezoids, running
 * extremes and means. Every running value is kept in single precision and passed through finite.
 * Any thrown fault is caught in curveProperties and only sets failed, so texts written before it
 * stand.
 */
#include "analysis/curve_properties.h"

#include <cmath>
#include <stdexcept>

#include "analysis/fit_measure.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// A value rounded to single that must be finite; a fault otherwise.
float finite(double v) {
    // The double is rounded to float first, so a value beyond float range becomes infinite and is
    // caught at this point.
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) throw std::overflow_error("curveProperties: value out of range");
    return f;
}

// Running extremes with the point where each was first reached.
struct Extremes {
    float xmax = -1000000, ymax = -1000000, xmin = 1000000, ymin = 1000000;
    float yAtXmax = 0, xAtYmax = 0, yAtXmin = 0, xAtYmin = 0;
    void add(float x, float y) {
        // The comparisons are strict, so on a tie the first point that reached the extreme keeps
        // its paired coordinate.
        if (x > xmax) xmax = x, yAtXmax = y;
        if (x < xmin) xmin = x, yAtXmin = y;
        if (y > ymax) ymax = y, xAtYmax = x;
        if (y < ymin) ymin = y, xAtYmin = x;
    }
};

// The signed trapezoid of one step: the x step in world units times the world y of the canvas
// midpoint of the step.
float trapezoid(float x1, float x0, float y1, float y0, float zoom, ViewMapping& view) {
    const float mid = finite((static_cast<double>(y1) + y0) / 2);
    // The canvas x step becomes world units as step / 3000 * 100 / zoom: a step of 300 at zoom 1
    // is 10 units. A step toward smaller x gives negative area.
    return finite((static_cast<double>(x1) - x0) / 3000 * 100 / zoom * view.toWorldY(mid));
}

}  // namespace

std::string pointText(float a, float b) {
    return "( " + formatPattern(a, "###0.0##") + ", " + formatPattern(b, "###0.0##") + " )";
}

PropertyTexts curveProperties(CurveSet& doc, const DataShape& data, ViewMapping& view) {
    PropertyTexts out;
    try {
        // The trapezoid divides by zoom, so a near-zero zoom is reset to 1 in the document itself.
        if (doc.zoom < 1e-7f) doc.zoom = 1;
        const float zoom = doc.zoom;
        if (doc.curvesDrawn == 1) {
            Extremes ex;
            float sumX = 0, sumY = 0, length = 0, total = 0;
            float area[kCurveCount + 1] = {0, 0, 0};
            // Curves 1 to activeCurve are measured, indexed from 1 as in area[c] and curveX[j][c].
            const int curves = doc.activeCurve;
            const int m = doc.segments;
            // curves and m are divisors in the means and indices into area, so a value outside
            // range ends the computation.
            if (curves < 1 || curves > kCurveCount || m < 1)
                throw std::domain_error("curveProperties: division by zero");
            for (int c = 1; c <= curves; ++c) {
                float px = 0, py = 0;
                for (int j = 0; j <= m; ++j) {
                    // Length uses these world values, while trapezoid takes the raw canvas values
                    // and converts them itself.
                    const float x = view.toWorldX(doc.curveX[j][c]);
                    const float y = view.toWorldY(doc.curveY[j][c]);
                    if (j > 0) {
                        length = finite(static_cast<double>(length) + pointDistance(x, y, px, py));
                        area[c] =
                            finite(static_cast<double>(area[c]) +
                                   trapezoid(doc.curveX[j][c], doc.curveX[j - 1][c],
                                             doc.curveY[j][c], doc.curveY[j - 1][c], zoom, view));
                    }
                    ex.add(x, y);
                    // Each point adds x / curves / m, so the divisor is the number of steps, not
                    // points. One curve with m = 2 and x at 0, 1 and 2 gives X avg 3 / 2 = 1.5.
                    sumX = finite(sumX + static_cast<double>(x) / curves / m);
                    sumY = finite(sumY + static_cast<double>(y) / curves / m);
                    px = x, py = y;
                }
                // Area goes to Text1(0) or (1) and this curve's length to Text1(10) or (9). The
                // length is then reset for the next curve.
                out.text1[c - 1] = plainText(area[c]);
                out.text1[11 - c] = plainText(length);
                total = finite(static_cast<double>(total) + length);
                length = 0;
            }
            out.text1[8] = plainText(total);
            // The total is curve 1's area minus curve 2's, which is the region between them when
            // both run the same way in x.
            out.text1[2] = plainText(finite(static_cast<double>(area[1]) - area[2]));
            out.text1[4] = plainText(finite(static_cast<double>(ex.ymax) - ex.ymin));
            out.text1[5] = plainText(finite(static_cast<double>(ex.xmax) - ex.xmin));
            out.text2[0] = pointText(ex.xmax, ex.yAtXmax);
            out.text2[1] = pointText(ex.xAtYmax, ex.ymax);
            out.text2[2] = pointText(ex.xmin, ex.yAtXmin);
            out.text2[3] = pointText(ex.xAtYmin, ex.ymin);
            out.text2[4] = plainText(sumX);
            out.text2[5] = plainText(sumY);
            out.curveFrame = true;
        } else {
            out.curveFrame = false;
        }

        if (doc.dataLoaded == 1) {
            Extremes ex;
            float sumX = 0, sumY = 0, length = 0, area = 0;
            // shapeLast is the last index, and both coordinate arrays are checked against it
            // before any indexing.
            const int L = data.shapeLast;
            if (L < 0 || static_cast<int>(data.shapeX.size()) <= L ||
                static_cast<int>(data.shapeY.size()) <= L)
                throw std::out_of_range("curveProperties: no data points");
            float px = 0, py = 0;
            for (int i = 0; i <= L; ++i) {
                const float x = view.toWorldX(data.shapeX[i]);
                const float y = view.toWorldY(data.shapeY[i]);
                if (i > 0) {
                    length = finite(static_cast<double>(length) + pointDistance(x, y, px, py));
                    area = finite(static_cast<double>(area) +
                                  trapezoid(data.shapeX[i], data.shapeX[i - 1], data.shapeY[i],
                                            data.shapeY[i - 1], zoom, view));
                }
                ex.add(x, y);
                // The means divide by the number of intervals: one point alone has none.
                if (L == 0) throw std::domain_error("curveProperties: division by zero");
                // Divides by L, the number of intervals: x at 0, 2 and 4 (L = 2) gives X avg 6 / 2
                // = 3.
                sumX = finite(sumX + static_cast<double>(x) / L);
                sumY = finite(sumY + static_cast<double>(y) / L);
                px = x, py = y;
            }
            out.text1[7] = plainText(area);
            out.text1[6] = plainText(finite(static_cast<double>(ex.ymax) - ex.ymin));
            out.text1[3] = plainText(finite(static_cast<double>(ex.xmax) - ex.xmin));
            out.text2[11] = pointText(ex.xmax, ex.yAtXmax);
            // Unlike the curve tab, the Y max and Y min texts give the y value first and its x
            // second.
            out.text2[10] = pointText(ex.ymax, ex.xAtYmax);
            out.text2[9] = pointText(ex.xmin, ex.yAtXmin);
            out.text2[8] = pointText(ex.ymin, ex.xAtYmin);
            out.text2[7] = plainText(sumX);
            out.text2[6] = plainText(sumY);
            out.text1[11] = plainText(length);
            out.dataFrame = true;
        } else {
            out.dataFrame = false;
        }
    } catch (const std::exception&) {
        out.failed = true;
    }
    return out;
}

}  // namespace talven
