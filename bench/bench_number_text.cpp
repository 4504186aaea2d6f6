// Number text: the plain text of singles and doubles and the pattern formatting, the program's
// formatter against the first one (printf and strings, kept in tests/platform as the reference),
// on the kinds of values the files hold: world coordinates of a curve or grid (singles), and
// doubles of every magnitude.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../tests/platform/reference_number_text.h"
#include "platform/number_text.h"

namespace {

// Both value lists hold 4096 values; the index wraps with a mask, not a division.
constexpr size_t kValues = 4096;

// World coordinates as the designer holds them: canvas twips / 30, singles.
const std::vector<float>& coordinates() {
    static const std::vector<float> v = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> twips(-30000, 30000);
        std::vector<float> r(kValues);
        for (float& x : r) x = static_cast<float>(twips(rng)) / 30.0f;
        return r;
    }();
    return v;
}

const std::vector<double>& magnitudes() {
    static const std::vector<double> v = [] {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> e(-8, 8);
        std::vector<double> r(kValues);
        for (double& x : r) x = std::pow(10.0, e(rng)) * ((rng() & 1) ? 1 : -1);
        return r;
    }();
    return v;
}

template <typename Fn>
void run(benchmark::State& state, size_t n, Fn fn) {
    if (n != kValues) state.SkipWithError("value list of the wrong size");
    size_t i = 0;
    for (auto _ : state) {
        std::string s = fn(i);
        benchmark::DoNotOptimize(s.data());
        i = (i + 1) & (kValues - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainText(benchmark::State& state) {
    const auto& v = coordinates();
    run(state, v.size(), [&](size_t i) { return talven::plainText(v[i]); });
}
void BM_PlainTextReference(benchmark::State& state) {
    const auto& v = coordinates();
    run(state, v.size(), [&](size_t i) { return talven::reference::plainText(v[i]); });
}
void BM_PlainTextDouble(benchmark::State& state) {
    const auto& v = magnitudes();
    run(state, v.size(), [&](size_t i) { return talven::plainTextDouble(v[i]); });
}
void BM_PlainTextDoubleReference(benchmark::State& state) {
    const auto& v = magnitudes();
    run(state, v.size(), [&](size_t i) { return talven::reference::plainTextDouble(v[i]); });
}

// The grid file's coordinate pattern and the curve export's.
const char* const kPatterns[] = {"#####.0######", "######0.0######", "###0.0##"};

void BM_FormatPattern(benchmark::State& state) {
    const auto& v = coordinates();
    const char* p = kPatterns[state.range(0)];
    run(state, v.size(), [&](size_t i) { return talven::formatPattern(v[i], p); });
}
void BM_FormatPatternReference(benchmark::State& state) {
    const auto& v = coordinates();
    const char* p = kPatterns[state.range(0)];
    run(state, v.size(), [&](size_t i) { return talven::reference::formatPattern(v[i], p); });
}

}  // namespace

BENCHMARK(BM_PlainText);
BENCHMARK(BM_PlainTextReference);
BENCHMARK(BM_PlainTextDouble);
BENCHMARK(BM_PlainTextDoubleReference);
BENCHMARK(BM_FormatPattern)->DenseRange(0, 2);
BENCHMARK(BM_FormatPatternReference)->DenseRange(0, 2);
