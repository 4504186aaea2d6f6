// The airfoil dialog's work per click: the preview section with its three results, the canvas
// section, and the 212-line section file.
#include <benchmark/benchmark.h>

#include <string>

#include "naca/naca_section.h"

namespace {

void BM_PreviewAndResults(benchmark::State& state) {
    for (auto _ : state) {
        talven::NacaSection s;
        float t = 0, p = 0;
        talven::makeNaca("2412", talven::kPreviewScale, talven::kPreviewX0, talven::kPreviewY0, s,
                         t, p);
        const talven::NacaMeasures r = talven::nacaMeasures(s, t, p, 100);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(talven::measureText(r.area));
    }
}
BENCHMARK(BM_PreviewAndResults);

void BM_SectionFileText(benchmark::State& state) {
    talven::ViewMapping view;
    talven::NacaSection s;
    float t = 0, p = 0;
    talven::makeNaca("2412", 3000, view.toCanvasX(0), view.toCanvasY(0), s, t, p);
    for (auto _ : state) {
        std::string text;
        talven::sectionFileText(s, view, text, nullptr);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SectionFileText);

}  // namespace
