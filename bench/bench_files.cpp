// The file readers and writers at their sizes: a data file of the most points the plot holds,
// a full control point file, and the export of two evaluated curves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/control_point_file.h"
#include "files/curve_export.h"
#include "files/data_file.h"
#include "platform/number_text.h"

namespace {

// Builds one line per point with three numbers (the index, x = 0.01·i and 0.5x − 3), each line
// ended by CR LF; at i = 4 the three values are 4, 0.04 and −2.98.
std::string bigDataText(int points) {
    std::string text;
    for (int i = 0; i < points; ++i) {
        const float x = static_cast<float>(i) * 0.01f;
        text += talven::plainText(static_cast<float>(i)) + " " + talven::plainText(x) + " " +
                talven::plainText(x * 0.5f - 3) + "\r\n";
    }
    return text;
}

void BM_ParseAndFitDataFile(benchmark::State& state) {
    const std::string text = bigDataText(static_cast<int>(state.range(0)));
    talven::CurveSet doc;
    std::vector<float> xs, ys;
    talven::DataView view;
    for (auto _ : state) {
        // The && means fitDataView runs only when parseDataText succeeds, so a parse failure times
        // the parse alone.
        bool ok = talven::parseDataText(text, xs, ys) && talven::fitDataView(doc, xs, ys, view);
        benchmark::DoNotOptimize(ok);
    }
    // Items count points and bytes count the text length, so the report shows points and bytes per
    // second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
// 101 points is a small file; 32767 is the largest count a signed 16-bit last index can reach.
BENCHMARK(BM_ParseAndFitDataFile)->Arg(101)->Arg(32767);

void BM_ParseControlPointFile(benchmark::State& state) {
    // The header comes first, then for each of curves 1 and 2 a line with its number and its count
    // of 13, followed by 13 lines of three numbers.
    std::string text = "Controlpoints\r\n 1 \r\n";
    for (int c = 1; c <= 2; ++c) {
        text += " " + std::to_string(c) + "             13\r\n";
        for (int i = 0; i < 13; ++i)
            text += talven::plainText(static_cast<float>(i)) + " " +
                    talven::plainText(i * 1.25f - 7) + " " + talven::plainText(c * 3.5f) + "\r\n";
    }
    talven::BezFileData data;
    for (auto _ : state) benchmark::DoNotOptimize(talven::parseBezText(text, data));
}
BENCHMARK(BM_ParseControlPointFile);

void BM_ExportText(benchmark::State& state) {
    talven::CurveSet doc;
    talven::ViewMapping view;
    for (int c = 1; c <= 2; ++c) {
        doc.ctrlCount[c] = 13;
        // This fills indices 0 to kSegments of curves 1 and 2 with straight, evenly stepped
        // points.
        for (int j = 0; j <= talven::kSegments; ++j) {
            doc.curveX[j][c] = 1000.0f + j * 61.3f;
            doc.curveY[j][c] = 2000.0f + c * 700.0f - j * 7.7f;
        }
    }
    doc.curvesDrawn = 1;
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(talven::exportText(doc, view, 1.0f, out));
    state.SetItemsProcessed(state.iterations() * 202);
}
BENCHMARK(BM_ExportText);

}  // namespace
