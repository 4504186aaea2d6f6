// libFuzzer target: the control point file reader, from the text parser to the document.
// Any input must either be refused with the file error, leaving the document as it was, or
// give a document of finite points within the curve limits.
#include <cmath>
#include <cstdint>
#include <string>

#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "fuzz_support.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    talven::BezFileData parsed;
    const bool parses = talven::parseBezText(text, parsed);
    if (parses) {
        for (int c = 1; c <= talven::kCurveCount; ++c)
            check(parsed.count[c] >= 0 && parsed.count[c] <= talven::kMaxPoints);
    }

    const std::string& path = fuzzsupport::writeScratch(text, "bez", "bez");
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    const talven::CurveSet before = wb.designer.doc();
    const size_t boxes = ui.shown.size();
    std::string name = path;
    const bool ok = talven::readBezFile(wb.designer, name);
    const talven::CurveSet& doc = wb.designer.doc();
    check(ok == parses || !ok);  // a text the parser refuses is never read
    if (!ok) {
        check(ui.shown.size() == boxes + 1);
        check(doc.ctrlCount[1] == before.ctrlCount[1] && doc.ctrlCount[2] == before.ctrlCount[2]);
        check(doc.zoom == before.zoom);
    }
    for (int c = 1; c <= talven::kCurveCount; ++c) {
        check(doc.ctrlCount[c] >= 0 && doc.ctrlCount[c] <= talven::kMaxPoints);
        for (int i = 0; i < doc.ctrlCount[c]; ++i)
            check(std::isfinite(doc.ctrlX[i][c]) && std::isfinite(doc.ctrlY[i][c]));
        for (int j = 0; j <= talven::kSegments; ++j)
            check(std::isfinite(doc.curveX[j][c]) && std::isfinite(doc.curveY[j][c]));
    }
    check(std::isfinite(doc.zoom) && doc.zoom > 0);
    return 0;
}
