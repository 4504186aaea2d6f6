// libFuzzer target: the airfoil coordinate reader, its placement and the loading of the outline
// as a data file. Any input must either be refused with one message, leaving plot and view as
// they were, or give surfaces of at least 4 finite points that share the leading edge, and an
// outline plotted at finite canvas points.
#include <cmath>
#include <cstdint>
#include <string>

#include "designer/workbench.h"
#include "files/airfoil_file.h"
#include "fuzz_support.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

using fuzzsupport::check;

namespace {

bool finite(const talven::AirfoilPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    talven::AirfoilCoordinates a;
    std::string error;
    if (talven::parseAirfoilText(text, a, &error)) {
        check(a.upper.size() >= 4 && a.lower.size() >= 4);
        check(a.leadingEdge < a.outline.size());
        check(a.upper.size() + a.lower.size() == a.outline.size() + 1);
        for (const auto& p : a.outline) check(finite(p));
        const talven::AirfoilPoint le = a.outline[a.leadingEdge];
        for (const auto& p : a.outline) check(p.x >= le.x);
        check(a.upper[0].x == le.x && a.lower[0].y == le.y);
    } else {
        check(!error.empty() && error.find('\n') == std::string::npos);
    }

    const std::string& path = fuzzsupport::writeScratch(text, "airfoil", "dat");
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    talven::Designer& d = wb.designer;
    const float originX = d.view().originX, zoom = d.doc().zoom;
    const size_t boxes = ui.messages().size();
    ui.files.push_back(talven::ScriptedUi::answer(path));
    wb.frame.mnu_opfoil.click();
    const talven::CurveSet& doc = d.doc();
    if (!wb.airfoilFit.airfoilLoaded()) {
        check(ui.messages().size() == boxes + 1);
        check(doc.dataLoaded == 0 && d.view().originX == originX && doc.zoom == zoom);
        check(!wb.frame.mnu_fitfoil.enabled());
    } else {
        const talven::DataShape& s = d.dataShape();
        check(doc.dataLoaded == 1 && s.shapeLast >= 6);
        for (int i = 0; i <= s.shapeLast; ++i)
            check(std::isfinite(s.shapeX[i]) && std::isfinite(s.shapeY[i]));
        check(wb.frame.mnu_fitfoil.enabled());
    }
    check(std::isfinite(doc.zoom) && doc.zoom > 0);
    check(std::isfinite(d.view().originX) && std::isfinite(d.view().originY));
    return 0;
}
