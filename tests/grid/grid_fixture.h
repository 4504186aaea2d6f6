// Test support for the grid generator: a designer stand-in that records what the dialog asks
// of it, a temporary working folder, and an independent Bezier evaluation.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/designer_host.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::test {

// The parts of the designer a tool uses; redrawCanvas clears the canvas and counts.
class FakeHost : public DesignerHost {
  public:
    CurveSet document;
    ViewMapping mapping;
    DataShape shape;
    RecordingCanvas recording;
    ScriptedUi scripted;
    bool bezier = true;
    int redraws = 0;
    std::string bez, data, folder;

    CurveSet& doc() override { return document; }
    ViewMapping& view() override { return mapping; }
    DataShape& dataShape() override { return shape; }
    Canvas& canvas() override { return recording; }
    Ui& ui() override { return scripted; }
    EvalInputs evalInputs() const override {
        EvalInputs in;
        in.kinds.bezier = bezier;
        in.kinds.lagrange = !bezier;
        return in;
    }
    bool bezierChecked() const override { return bezier; }
    void evaluateCurve(int) override {}
    void redrawCanvas() override {
        recording.clear();
        ++redraws;
    }
    void clearCanvas() override { recording.clear(); }
    void selectCurve(int c) override { document.activeCurve = static_cast<int16_t>(c); }
    void setDragMode(bool) override {}
    void setAxes(float x, float y) override {
        mapping.originX = x;
        mapping.originY = y;
    }
    void setZoom(float z) override {
        document.zoom = z;
        mapping.setMappingZoom(z);
    }
    void setStatus(const std::string&) override {}
    void setProgress(bool, int) override {}
    void setBusy(bool) override {}
    void setCommandEnabled(Command, bool) override {}
    bool commandEnabled(Command) const override { return true; }
    bool viewSwitch(ViewSwitch) const override { return true; }
    std::string& bezFileName() override { return bez; }
    std::string& dataFileName() override { return data; }
    std::string& fileDialogFolder() override { return folder; }
    void setDataPlotPainter(std::function<void()>) override {}
    void setAirfoilPainter(std::function<void()>) override {}

    // Puts world points into curve c of the document (canvas twips) and makes it active.
    void setCurve(int c, const std::vector<std::pair<float, float>>& world) {
        document.ctrlCount[c] = static_cast<int16_t>(world.size());
        for (size_t i = 0; i < world.size(); ++i) {
            document.ctrlX[i][c] = mapping.toCanvasX(world[i].first);
            document.ctrlY[i][c] = mapping.toCanvasY(world[i].second);
        }
        document.activeCurve = static_cast<int16_t>(c);
    }
};

// Runs each test in a fresh temporary folder as the current directory.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "talven-grid-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The lines of a CR LF file, without their line ends; fails when a line lacks its CR.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "unterminated line";
            if (end == std::string::npos) break;
            out.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return out;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    std::filesystem::path old_, dir_;
};

// The Bezier curve of the points at t by de Casteljau's construction, in double.
inline void deCasteljau(const std::vector<double>& xs, const std::vector<double>& ys, double t,
                        double& x, double& y) {
    std::vector<double> px = xs, py = ys;
    for (size_t r = 1; r < px.size(); ++r) {
        for (size_t i = 0; i + r < px.size(); ++i) {
            px[i] = (1 - t) * px[i] + t * px[i + 1];
            py[i] = (1 - t) * py[i] + t * py[i + 1];
        }
    }
    x = px[0];
    y = py[0];
}

}  // namespace talven::test
