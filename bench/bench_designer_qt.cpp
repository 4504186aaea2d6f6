// One drag step of the designer on the Qt canvas, offscreen: the pointer moves with a point of
// curve 1 held, the curve is evaluated again and the canvas cleared and repainted (two 13-point
// Bezier curves, their polygons and markers). "image" records the drawing only; "window" also
// repaints the designer window (the canvas through its display transform, and the controls),
// as the screen would, in a 1280 x 800 frame. "Canvas4k" repaints a 3840 x 2160 canvas at 2x
// magnification with a data plot of 2,000 points besides.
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

// A data plot of n points across the canvas (a wave), shown.
void loadDataPlot(talven::Designer& d, int n) {
    talven::DataShape& s = d.dataShape();
    s.shapeX.resize(n);
    s.shapeY.resize(n);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        s.shapeX[i] = 300.0f + 7800.0f * t;
        s.shapeY[i] = 3894.0f + 2500.0f * std::sin(40.0f * t);
    }
    s.shapeLast = static_cast<int16_t>(n - 1);
    d.doc().dataLoaded = 1;
}

void BM_DragStepCanvas4k(benchmark::State& state) {
    application();
    talven::ScriptedUi ui;
    talven::app::Gui gui(&ui);
    gui.start();
    gui.window.show();
    gui.canvas->setFixedSize(3840, 2160);
    gui.window.resize(3840 + gui.scroll->width(), 2160 + 40);
    QCoreApplication::processEvents();
    if (gui.canvas->size() != QSize(3840, 2160)) {
        state.SkipWithError("the canvas is not 3840 x 2160");
        return;
    }
    talven::Designer& d = gui.wb.designer;
    loadDataPlot(d, 2000);
    prepare(d);
    gui.canvas->zoomAbout(QPointF(1920, 1080), 2.0);
    QCoreApplication::processEvents();
    if (d.doc().dragArmed < 0) {
        state.SkipWithError("no point held");
        return;
    }
    const float x0 = d.doc().ctrlX[6][1], y0 = d.doc().ctrlY[6][1];
    int step = 0;
    for (auto _ : state) {
        const float dx = static_cast<float>(step % 40) * 15.0f;
        d.mouseMove(1, x0 + dx, y0 - dx);
        gui.canvas->repaint();  // the whole canvas, at once
        ++step;
    }
    state.counters["primitives"] = static_cast<double>(gui.canvas->items().size());
}

void BM_DragStepImage(benchmark::State& state) {
    dragSteps(state, false);
}
void BM_DragStepWindow(benchmark::State& state) {
    dragSteps(state, true);
}

BENCHMARK(BM_DragStepImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepCanvas4k)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
