// The whole program headless in a fresh temporary folder, with a curve put into the document in
// world units, for the tests of the settings dialog and the drivers.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::opttest {

// Runs the whole program headless for each test: the designer draws onto the recording canvas and
// every message box goes through the scripted UI, so tests can inspect both afterwards.
class OptimizeTest : public ::testing::Test {
  protected:
    // The workbench is started in the constructor, before SetUp changes folder, so anything it
    // writes while starting lands in the process's own working folder.
    OptimizeTest() { wb.start(); }

    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "talven-opt-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place in the buffer, so tmpl holds the new
        // folder's real name afterwards; a failed ASSERT here ends SetUp early.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // Relative names such as the logs and the cases folder resolve inside the fresh folder
        // from here on.
        std::filesystem::current_path(dir_);
        // Boxes shown while the workbench started would otherwise count in each test's checks of
        // ui.shown.
        ui.shown.clear();
    }
    void TearDown() override {
        // The old folder is restored before removal so the process no longer stands in the folder
        // it deletes; the error_code overload keeps a failed removal from throwing.
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Curve c gets the world points and becomes active.
    void setCurve(int c, const std::vector<std::pair<float, float>>& world) {
        Designer& d = wb.designer;
        CurveSet& doc = d.doc();
        // Only the first world.size() points are written; points stored beyond that index keep
        // their old values.
        doc.ctrlCount[c] = static_cast<int16_t>(world.size());
        for (size_t i = 0; i < world.size(); ++i) {
            doc.ctrlX[i][c] = d.view().toCanvasX(world[i].first);
            doc.ctrlY[i][c] = d.view().toCanvasY(world[i].second);
        }
        d.selectCurve(c);
        d.evaluateCurve(c);
    }
    float worldY(int c, int i) {
        return wb.designer.view().toWorldY(wb.designer.doc().ctrlY[i][c]);
    }
    float worldX(int c, int i) {
        return wb.designer.view().toWorldX(wb.designer.doc().ctrlX[i][c]);
    }

    // Read in binary so CR LF pairs reach lines() unchanged.
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The CR LF lines of a file.
    static std::vector<std::string> lines(const std::string& name) {
        const std::string text = read(name);
        std::vector<std::string> out;
        size_t pos = 0;
        // Example: "a\r\nb\r\n" gives {"a", "b"}; "a\r\nb" gives {"a"} and a failed expectation
        // for the unterminated "b". A bare LF stays inside a line.
        while (pos < text.size()) {
            const size_t end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "unterminated line in " << name;
            if (end == std::string::npos) break;
            out.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return out;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    // Every control point of both curves is finite.
    void expectFinite() {
        const CurveSet& doc = wb.designer.doc();
        // Only curves 1 and 2 are checked, up to each curve's own ctrlCount.
        for (int c = 1; c <= 2; ++c)
            for (int i = 0; i < doc.ctrlCount[c]; ++i) {
                EXPECT_TRUE(std::isfinite(doc.ctrlX[i][c]));
                EXPECT_TRUE(std::isfinite(doc.ctrlY[i][c]));
            }
    }

    RecordingCanvas canvas;
    ScriptedUi ui;
    // Declared after canvas and ui because members are built in declaration order and the
    // workbench takes both by reference; dlg in turn binds only after wb exists.
    Workbench wb{canvas, ui};
    OptimizationDialog& dlg = wb.optimization;
    std::filesystem::path old_, dir_;
};

}  // namespace talven::opttest
