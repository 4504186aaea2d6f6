// One drag step of the designer on the Qt canvas, offscreen: the pointer moves with a point of
// curve 1 held, the curve is evaluated again and the canvas cleared and repainted (two 13-point
// Bezier curves, their polygons and markers). "image" paints into the canvas image only;
// "window" also repaints the designer window's widgets from it, as the screen would.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cmath>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_designer_qt";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        talven::app::prepareApplication(*a);
        return a;
    }();
    return *app;
}

// Two 13-point curves across the canvas, then Drag mode with point 6 of curve 1 held.
void prepare(talven::Designer& d) {
    talven::CurveSet& doc = d.doc();
    for (int c = 1; c <= 2; ++c) {
        for (int i = 0; i < 13; ++i) {
            doc.ctrlX[i][c] = 600.0f + 600.0f * static_cast<float>(i);
            doc.ctrlY[i][c] =
                3894.0f + (c == 1 ? -1.0f : 1.0f) *
                              (600.0f + 1500.0f * std::sin(0.25f * static_cast<float>(i)));
        }
        doc.ctrlCount[c] = 13;
        d.evaluateCurve(c);
    }
    d.redrawCanvas();
    d.chk_drag.setChecked(true);
    d.mouseMove(1, doc.ctrlX[6][1] + 10, doc.ctrlY[6][1] + 10);  // grabs point 6
}

void dragSteps(benchmark::State& state, bool repaintWindow) {
    application();
    talven::ScriptedUi ui;
    talven::app::Gui gui(&ui);
    gui.start();
    gui.window.resize(1280, 800);
    gui.window.show();
    QCoreApplication::processEvents();
    talven::Designer& d = gui.wb.designer;
    prepare(d);
    if (d.doc().dragArmed < 0) {
        state.SkipWithError("no point held");
        return;
    }
    const float x0 = d.doc().ctrlX[6][1], y0 = d.doc().ctrlY[6][1];
    int step = 0;
    for (auto _ : state) {
        const float dx = static_cast<float>(step % 40) * 15.0f;
        d.mouseMove(1, x0 + dx, y0 - dx);
        if (repaintWindow) QCoreApplication::processEvents();  // the repaint it asked for
        ++step;
    }
    benchmark::DoNotOptimize(gui.canvas->image().pixel(0, 0));
}

void BM_DragStepImage(benchmark::State& state) {
    dragSteps(state, false);
}
void BM_DragStepWindow(benchmark::State& state) {
    dragSteps(state, true);
}

BENCHMARK(BM_DragStepImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
