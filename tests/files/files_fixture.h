// A headless workbench and a scratch folder for the file command tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::testing {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        static std::atomic<int> serial{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("talven-files-") + (info ? info->name() : "x") + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(serial++);
        for (char& ch : name)
            if (ch == '/') ch = '_';
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string folder() const { return path_.string() + "/"; }

  private:
    fs::path path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program as it runs after start-up, with the about box already answered and forgotten.
struct Bench {
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb{canvas, ui};
    Designer& d = wb.designer;
    MainFrame& frame = wb.frame;

    Bench() {
        wb.start();
        ui.shown.clear();
    }

    CurveSet& doc() { return d.doc(); }
    ViewMapping& view() { return d.view(); }

    // Gives curve c the control points at the given world positions, as an edit would, and
    // evaluates it.
    void setCurve(int c, std::initializer_list<std::pair<float, float>> world) {
        int i = 0;
        for (const auto& [x, y] : world) {
            doc().ctrlX[i][c] = view().toCanvasX(x);
            doc().ctrlY[i][c] = view().toCanvasY(y);
            ++i;
        }
        doc().ctrlCount[c] = static_cast<int16_t>(i);
        doc().curvesDrawn = 1;
        d.evaluateCurve(c);
    }

    // Answers the next file dialog with path.
    void choose(const std::string& path) { ui.files.push_back(ScriptedUi::answer(path)); }

    int fileErrors() const {
        int n = 0;
        for (const auto& b : ui.shown)
            if (b.kind == ShownBox::Message && b.title == "File error" &&
                b.text == "Invalid file format or data out of range" && b.style == 48)
                ++n;
        return n;
    }
};

// Everything of the document, the view and the data plot that a failed read must not touch.
struct Snapshot {
    CurveSet doc;
    ViewMapping view;
    DataShape shape;
    std::string bezFileName, dataFileName;
    bool save, edbez, edt, fit;

    explicit Snapshot(Bench& b)
        : doc(b.doc()),
          view(b.view()),
          shape(b.d.dataShape()),
          bezFileName(b.frame.bezFileName),
          dataFileName(b.frame.dataFileName),
          save(b.frame.mnu_save.enabled()),
          edbez(b.frame.mnu_edbez.enabled()),
          edt(b.frame.mnu_edt.enabled()),
          fit(b.frame.mnu_fit.enabled()) {}

    // Compares with the bench now; ignoring the name the open handler records.
    void expectSame(Bench& b) const {
        const CurveSet& now = b.doc();
        for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(now.ctrlCount[c], doc.ctrlCount[c]);
            for (int i = 0; i < kMaxPoints; ++i) {
                EXPECT_EQ(now.ctrlX[i][c], doc.ctrlX[i][c]);
                EXPECT_EQ(now.ctrlY[i][c], doc.ctrlY[i][c]);
            }
            for (int j = 0; j <= kSegments; ++j) {
                EXPECT_EQ(now.curveX[j][c], doc.curveX[j][c]);
                EXPECT_EQ(now.curveY[j][c], doc.curveY[j][c]);
            }
        }
        EXPECT_EQ(now.zoom, doc.zoom);
        EXPECT_EQ(now.curvesDrawn, doc.curvesDrawn);
        EXPECT_EQ(now.dataLoaded, doc.dataLoaded);
        EXPECT_EQ(now.worldXMin, doc.worldXMin);
        EXPECT_EQ(now.worldYMax, doc.worldYMax);
        EXPECT_EQ(b.view().originX, view.originX);
        EXPECT_EQ(b.view().originY, view.originY);
        EXPECT_EQ(b.view().mappingZoom, view.mappingZoom);
        EXPECT_EQ(b.d.dataShape().shapeLast, shape.shapeLast);
        EXPECT_EQ(b.d.dataShape().shapeX, shape.shapeX);
        EXPECT_EQ(b.d.dataShape().shapeY, shape.shapeY);
        EXPECT_EQ(b.frame.mnu_save.enabled(), save);
        EXPECT_EQ(b.frame.mnu_edbez.enabled(), edbez);
        EXPECT_EQ(b.frame.mnu_edt.enabled(), edt);
        EXPECT_EQ(b.frame.mnu_fit.enabled(), fit);
    }
};

}  // namespace talven::testing
