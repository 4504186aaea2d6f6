// The Bernstein bases of a Bezier curve, shared by the fits.
#pragma once

#include <algorithm>

namespace talven {

// The Bernstein basis of degree deg at t into b[0..deg], by the de Casteljau recurrence. On its
// way it passes through the lower degrees: the basis of degree deg - 1 goes to b1[0..deg - 1]
// and that of degree deg - 2 to b2[0..deg - 2] where they are asked for (not null).
inline void bernsteinBases(int deg, double t, double* b, double* b1 = nullptr,
                           double* b2 = nullptr) {
    const double u = 1 - t;
    b[0] = 1;
    for (int j = 1; j <= deg; ++j) {
        // Entering step j, b holds the basis of degree j - 1.
        if (j == deg && b1) std::copy(b, b + j, b1);
        if (j == deg - 1 && b2) std::copy(b, b + j, b2);
        double saved = 0;
        for (int k = 0; k < j; ++k) {
            const double tmp = b[k];
            b[k] = saved + u * tmp;
            saved = t * tmp;
        }
        b[j] = saved;
    }
}

}  // namespace talven
