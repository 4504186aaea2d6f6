// Small helpers shared by the kernel tests: a document with one curve placed, and the
// evaluated points read back as double vectors.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/curve_document.h"

namespace kfix {

using Vec = std::vector<double>;

struct Polygon {
    Vec x, y;  // canvas twips
};

inline talven::CurveSet docWith(const Polygon& p, int curve = 1) {
    talven::CurveSet doc;
    for (size_t i = 0; i < p.x.size(); ++i) {
        doc.ctrlX[i][curve] = static_cast<float>(p.x[i]);
        doc.ctrlY[i][curve] = static_cast<float>(p.y[i]);
    }
    doc.ctrlCount[curve] = static_cast<int16_t>(p.x.size());
    return doc;
}

inline talven::EvalInputs kind(char k, const char* order = "3", const char* tension = "10") {
    talven::EvalInputs in;
    in.kinds = talven::KindBoxes{k == 'b', k == 'l', k == 's', k == 'n', k == 't'};
    in.orderText = order;
    in.tensionText = tension;
    return in;
}

inline double maxAbs(const Vec& v) {
    double m = 0;
    for (double e : v) m = std::max(m, std::fabs(e));
    return m;
}

// The parameter values the kernel evaluates at: i/100 rounded to single.
inline double param(int i) {
    return static_cast<float>(i / 100.0);
}

// Polygons used across the tests (twips around the start-up origin 4266, 3894).
inline Polygon arch4() {
    return {{1266, 2766, 5766, 7266}, {3894, 1494, 1494, 3894}};
}
inline Polygon wave5() {
    return {{900, 2500, 4100, 5700, 7300}, {3894, 1200, 5100, 2000, 3600}};
}
inline Polygon zigzag13() {
    Polygon p;
    const double ys[13] = {3894, 2100, 5200, 1800, 6100, 3000, 3894,
                           4700, 1500, 5600, 2600, 4200, 3894};
    for (int i = 0; i < 13; ++i) {
        p.x.push_back(600 + 600 * i + (i % 3) * 45);
        p.y.push_back(ys[i]);
    }
    return p;
}
inline Polygon loop7() {
    return {{4266, 6000, 6500, 4266, 2000, 2500, 4300}, {1000, 2000, 5000, 6800, 5000, 2000, 1100}};
}

}  // namespace kfix
