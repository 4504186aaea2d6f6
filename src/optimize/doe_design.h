// The two-level factorial designs of the design-of-experiments driver: the level of a factor in
// a run (standard order), the columns of the design with their interactions, the coefficient
// names of the log, and the comparison of objective values by the objective kind.
#pragma once

#include <string>

namespace talven {

// Level (-1 or +1) of base factor f in run number run (both from 1): -1 raised to the power
// (run - 1) / 2^(f - 1) (whole part) + 1. Factor 1 alternates -1, +1, ..; factor f changes sign
// every 2^(f - 1) runs, always starting at -1.
int designSign(int run, int f);

// Entry of column c of the design with k factors and r base factors for a run: 1 for the
// constant column 0, designSign for 1..r, and for c > r the (c - r)-th interaction of the k
// factors (every pair, then every triple, ..; within an order lexicographically), the product
// of its factors' designSign. 1 when the interactions run out.
int designColumn(int run, int c, int k, int r);

// Name of coefficient c in the log: "0" .. "r" for the constant and the base factors, the
// factors of the interaction joined by ":" ("1:2") above r; "" when the interactions run out.
std::string columnLabel(int c, int k, int r);

// True when a is at least as good as b for the objective kind: 0 the larger, 1 the smaller,
// 2 the one nearer to zero, 3 the one nearer to target; false for any other kind. Ties count.
bool atLeastAsGood(float a, float b, int kind, float target);

// Number of runs 2^(k - p) of the design, or 0 when p does not lie in 0..k - 1 or the design
// would have fewer runs than factors (no coefficient for some factor). k from 1.
int designRuns(int k, int p);
// The largest fraction p that designRuns accepts for k factors (0 for k below 1).
int largestFraction(int k);

}  // namespace talven
