// libFuzzer target: the data file reader with its view fit. Any input must either be refused
// with the file error, leaving plot and view as they were, or give a plot of finite canvas
// points in a view with a finite positive zoom.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "designer/workbench.h"
#include "files/data_file.h"
#include "fuzz_support.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<float> xs, ys;
    if (talven::parseDataText(text, xs, ys)) {
        check(xs.size() == ys.size());
        for (size_t i = 0; i < xs.size(); ++i) check(std::isfinite(xs[i]) && std::isfinite(ys[i]));
    }

    const std::string& path = fuzzsupport::writeScratch(text, "data", "dat");
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    talven::Designer& d = wb.designer;
    const float originX = d.view().originX, zoom = d.doc().zoom;
    const size_t boxes = ui.shown.size();
    const bool ok = talven::readDataFile(d, path);
    const talven::CurveSet& doc = d.doc();
    if (!ok) {
        check(ui.shown.size() == boxes + 1);
        check(doc.dataLoaded == 0 && d.view().originX == originX && doc.zoom == zoom);
    } else {
        const talven::DataShape& s = d.dataShape();
        check(doc.dataLoaded == 1 && s.shapeLast >= 0);
        check(s.shapeX.size() >= static_cast<size_t>(s.shapeLast) + 1);
        for (int i = 0; i <= s.shapeLast; ++i)
            check(std::isfinite(s.shapeX[i]) && std::isfinite(s.shapeY[i]));
    }
    check(std::isfinite(doc.zoom) && doc.zoom > 0);
    check(std::isfinite(d.view().originX) && std::isfinite(d.view().originY));
    check(std::isfinite(doc.worldXMin) && std::isfinite(doc.worldYMax));
    return 0;
}
