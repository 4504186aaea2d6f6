// A headless workbench at the start-up view, shapes given in world units, and a scratch folder
// that becomes the current folder (flow.txt is written there).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "designer/workbench.h"
#include "flow/flow_settings.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::testing {

namespace fs = std::filesystem;

// A folder of its own that is the current folder while the object lives.
class ScratchCwd {
  public:
    ScratchCwd() {
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() /
                ("talven-flow-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~ScratchCwd() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(path_, ec);
    }
    fs::path path() const { return path_; }

  private:
    fs::path path_, previous_;
};

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wb.start();
        ui.shown.clear();
        canvas.clear();
    }

    DesignerHost& host() { return wb.designer; }

    // A shape through world points, in canvas twips at the start-up view (30 twips a unit,
    // origin 4266, 3894).
    void setShape(std::vector<std::pair<float, float>> world) {
        xs.clear();
        ys.clear();
        for (auto [x, y] : world) {
            xs.push_back(4266 + 30 * x);
            ys.push_back(3894 - 30 * y);
        }
    }
    // n + 1 points on the horizontal line at height h from x0 to x1 (world).
    void setLine(float x0, float x1, float h, int n) {
        std::vector<std::pair<float, float>> w;
        for (int i = 0; i <= n; ++i) w.push_back({x0 + (x1 - x0) * i / n, h});
        setShape(w);
    }
    int last() const { return static_cast<int>(xs.size()) - 1; }

    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb{canvas, ui};
    std::vector<float> xs, ys;
    ObjectiveSetup setup;
};

}  // namespace talven::testing
