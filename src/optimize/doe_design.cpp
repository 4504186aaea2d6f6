/*
 * Builds the entries and labels of the columns of a two-level factorial design. Base factors take
 * their sign from the run number, and each column past the base factors is the product of the
 * signs of one interaction, located by counting combinations with the kernel's binomial.
 * designRuns and largestFraction bound the fraction p, and atLeastAsGood compares two objective
 * values by the objective kind.
 */
#include "optimize/doe_design.h"

#include <cmath>
#include <vector>

#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// C(a, b) as the kernel's binomial gives it, rounded to a whole number.
int choose(int a, int b) {
    return static_cast<int>(
        roundHalfEven(binomial(static_cast<int16_t>(a), static_cast<int16_t>(b))));
}

// The factors of column c (c > r): the (c - r)-th interaction of k factors. Empty when the
// interactions run out.
std::vector<int> interactionFactors(int c, int k, int r) {
    // a is the 1-based index among all interactions, and each whole order o is skipped while its
    // C(k, o) interactions lie before a. For example, k = 3, r = 3 and c = 7 give a = 4; the three
    // pairs are skipped, leaving a = 1, so the order is 3.
    int a = c - r;
    int order = 0;
    for (int o = 2; o <= k; ++o) {
        const int count = choose(k, o);
        if (count >= a) {
            order = o;
            break;
        }
        a -= count;
    }
    std::vector<int> factors;
    if (order == 0) return factors;
    int last = 0;
    // Picks the factors in lexicographic order: taking j as the i-th factor leaves C(k - j, order
    // - i) ways to fill the rest, so j is chosen once those ways reach a. For k = 3, order 2 and a
    // = 2: j = 1 has C(2,1) = 2, so 1 is taken; then j = 2 has C(1,0) = 1 < 2, leaving a = 1, so j
    // = 3 is taken, giving 1:3.
    for (int i = 1; i <= order; ++i) {
        for (int j = last + 1; j <= k; ++j) {
            const int count = choose(k - j, order - i);
            if (count >= a) {
                factors.push_back(j);
                last = j;
                break;
            }
            a -= count;
        }
    }
    return factors;
}

}  // namespace

int designSign(int run, int f) {
    // Runs 1..step give q = 0 and so -1, and the next step of runs gives +1. For f = 2 the step is
    // 2, so runs 1 and 2 are -1 and runs 3 and 4 are +1.
    const long long step = 1LL << (f - 1);
    const long long q = (run - 1) / step;
    return (q % 2 == 0) ? -1 : 1;
}

int designColumn(int run, int c, int k, int r) {
    if (c == 0) return 1;
    if (c <= r) return designSign(run, c);
    const std::vector<int> factors = interactionFactors(c, k, r);
    int product = 1;
    for (int f : factors) product *= designSign(run, f);
    return product;
}

std::string columnLabel(int c, int k, int r) {
    if (c <= r) return std::to_string(c);
    std::string label;
    for (int f : interactionFactors(c, k, r)) {
        if (!label.empty()) label += ":";
        label += std::to_string(f);
    }
    return label;
}

bool atLeastAsGood(float a, float b, int kind, float target) {
    switch (kind) {
        case 0:
            return a >= b;
        case 1:
            return a <= b;
        case 2:
            return std::fabs(a) <= std::fabs(b);
        case 3:
            return std::fabs(a - target) <= std::fabs(b - target);
        default:
            return false;
    }
}

int designRuns(int k, int p) {
    if (k < 1 || p < 0 || p > k - 1 || k - p > 30) return 0;
    const int runs = 1 << (k - p);
    return runs >= k ? runs : 0;
}

int largestFraction(int k) {
    int best = 0;
    for (int p = 0; p <= k - 1; ++p)
        if (designRuns(k, p) > 0) best = p;
    return best;
}

}  // namespace talven
