// The airfoil dialog through its window model on a headless workbench: preview and results,
// drawing on the designer canvas and keeping the section through redraws, clearing, saving,
// and what the user is told about codes, numbers and file names the dialog cannot use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t countLines(const std::string& text) {
    size_t n = 0, pos = 0;
    while ((pos = text.find("\r\n", pos)) != std::string::npos) ++n, pos += 2;
    return n;
}

class NacaDialogTest : public ::testing::Test {
  protected:
    NacaDialogTest() : wb(canvas, ui) {
        wb.start();
        ui.shown.clear();
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("talven_naca_dialog_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        fs::current_path(dir_ / "work");
    }
    ~NacaDialogTest() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Lines of a colour on the designer canvas.
    size_t canvasLines(int color) const { return canvas.count(Primitive::Line, color); }
    // The 315 lines of a drawn section: upper, mean, lower for each of the 105 segments.
    static constexpr size_t kSectionLines = 315;

    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb;
    Designer& d = wb.designer;
    NacaDialog& n = wb.naca;
    fs::path old_, dir_;
};

TEST_F(NacaDialogTest, OpensFromMenuAndToolboxWithItsDefaults) {
    EXPECT_FALSE(n.visible());
    wb.frame.mnu_naca.click();
    EXPECT_TRUE(n.visible());
    n.Command4.click();  // "Close"
    EXPECT_FALSE(n.visible());
    EXPECT_TRUE(d.SSCommand7.enabled());
    d.SSCommand7.click();
    EXPECT_TRUE(n.visible());

    EXPECT_EQ(n.name, "Form6");
    EXPECT_EQ(n.caption, "NACA airfoil section");
    EXPECT_EQ(n.Text1.text(), "0015");
    EXPECT_EQ(n.Text2.text(), "100");
    EXPECT_EQ(n.Text3[0].text(), "0.00");
    EXPECT_EQ(n.Text3[1].text(), "0.00");
    EXPECT_EQ(n.Label6.caption(), "15.0");
    EXPECT_EQ(n.Label7.caption(), "0.0");
    EXPECT_EQ(n.Label8.caption(), "1016.887");
    EXPECT_EQ(n.Label3.caption(), "Coordinate of leading edge ");
    EXPECT_EQ(n.Command5.caption(), "Clear ");
    EXPECT_FALSE(n.Command3.enabled());
    EXPECT_EQ(n.tag(), "0");
    // The controls below the preview strip sit in Frame1, whose top edge is at 2760.
    EXPECT_EQ(n.Frame1.geometry.top, 2760);
    EXPECT_EQ(n.Command1.parent, &n.Frame1);
    EXPECT_EQ(n.geometry.width, 3720);
    EXPECT_EQ(n.geometry.height, 6432);
}

TEST_F(NacaDialogTest, PreviewDrawsOnTheDialogOnlyAndShowsTheResults) {
    const size_t before = canvas.items.size();
    n.Text1.setText("2412");
    n.Command1.click();
    EXPECT_EQ(canvas.items.size(), before);  // the designer canvas is not touched
    const auto& items = n.Picture.recording().items;
    ASSERT_EQ(items.size(), kSectionLines);
    // Upper surface and lower surface dark blue, mean line dark green, from the leading edge
    // at (440, 1150) to the trailing edge 3000 twips further on.
    EXPECT_EQ(items[0].color, 1);
    EXPECT_EQ(items[1].color, 2);
    EXPECT_EQ(items[2].color, 1);
    EXPECT_FLOAT_EQ(items[1].x1, 440);
    EXPECT_FLOAT_EQ(items[1].y1, 1150);
    EXPECT_FLOAT_EQ(items[kSectionLines - 2].x2, 3440);
    // Mean line at x = 0.4: 1150 - 3000 * 0.02 = 1090 (segment 44 starts at station 44).
    EXPECT_NEAR(items[3 * 44 + 1].y1, 1090, 1e-3);
    EXPECT_EQ(n.Label6.caption(), "12.0");
    EXPECT_EQ(n.Label7.caption(), "40.0");
    EXPECT_EQ(n.Label8.caption(), "814.2222");

    // A second preview replaces the first; blanks around the code are ignored.
    n.Text1.setText("  0015 ");
    n.Command1.click();
    EXPECT_EQ(n.Picture.recording().items.size(), kSectionLines);
    EXPECT_EQ(n.Label6.caption(), "15.0");
    EXPECT_EQ(n.Label7.caption(), "0.0");
    EXPECT_EQ(n.Label8.caption(), "1016.887");

    n.Text1.setText("23012");
    n.Command1.click();
    EXPECT_EQ(n.Label7.caption(), "15.0");  // p = 30 / 200 of chord 100
}

TEST_F(NacaDialogTest, DrawAddsTheSectionAtTheViewMappingAndKeepsItThroughRedraws) {
    d.setZoom(2);
    n.Text2.setText("50");
    n.Text3[0].setText("10");
    n.Text3[1].setText("-5");
    const int clears = canvas.clears;
    const size_t before = canvas.items.size();
    n.Command2.click();
    EXPECT_EQ(canvas.clears, clears);  // added on top, not cleared first
    ASSERT_EQ(canvas.items.size(), before + kSectionLines);
    const Primitive& firstMean = canvas.items[before + 1];
    const Primitive& lastUpper = canvas.items[before + kSectionLines - 3];
    EXPECT_EQ(firstMean.color, 3);  // dark cyan on the canvas
    EXPECT_EQ(lastUpper.color, 1);
    // Leading edge at world (10, -5), trailing edge at (60, -5): 60 twips a unit at zoom 2.
    EXPECT_FLOAT_EQ(firstMean.x1, 4266 + 600);
    EXPECT_FLOAT_EQ(firstMean.y1, 3894 + 300);
    EXPECT_FLOAT_EQ(lastUpper.x2, 4266 + 3600);
    EXPECT_FLOAT_EQ(lastUpper.y2, 3894 + 300);
    EXPECT_EQ(n.tag(), "1");
    EXPECT_TRUE(n.Command3.enabled());
    EXPECT_EQ(n.Label6.caption(), "7.5");  // the preview ran first: 0.15 * 50

    // Every redraw paints the section last, where "Draw" put it, whatever the view now is.
    d.setAxes(1000, 1000);
    d.setZoom(1);
    d.redrawCanvas();
    ASSERT_GE(canvas.items.size(), kSectionLines);
    const size_t tail = canvas.items.size() - kSectionLines;
    EXPECT_EQ(canvasLines(3), kSectionLines / 3);
    EXPECT_EQ(canvas.items[tail + 1].color, 3);
    EXPECT_FLOAT_EQ(canvas.items[tail + 1].x1, 4266 + 600);
    EXPECT_FLOAT_EQ(canvas.items.back().x2, 4266 + 3600);

    n.Command4.click();  // "Close" keeps the section on the canvas
    d.redrawCanvas();
    EXPECT_EQ(canvasLines(3), kSectionLines / 3);
}

TEST_F(NacaDialogTest, ClearAndTheDesignersClearTakeTheSectionOff) {
    n.Command2.click();
    n.Command5.click();  // "Clear "
    EXPECT_EQ(n.tag(), "0");
    EXPECT_EQ(canvasLines(3), 0u);
    EXPECT_TRUE(n.Command3.enabled());  // "Save" stays enabled
    d.redrawCanvas();
    EXPECT_EQ(canvasLines(3), 0u);

    // The designer's "CLEAR" resets the dialog's Tag when it has curves to clear; with both
    // curves empty it only repaints, and the section stays.
    n.Command2.click();
    d.SSCommand5.click();
    EXPECT_EQ(n.tag(), "1");
    EXPECT_EQ(canvasLines(3), kSectionLines / 3);
    d.chk_add.setChecked(true);
    d.mouseMove(0, 5000, 3000);
    d.mouseDown(1, 5000, 3000);
    d.mouseUp(1, 5000, 3000);
    ASSERT_EQ(d.doc().ctrlCount[1], 1);
    d.SSCommand5.click();
    EXPECT_EQ(n.tag(), "0");
    EXPECT_EQ(canvasLines(3), 0u);
}

TEST_F(NacaDialogTest, SaveWritesTheLastDrawnSectionNamedAfterTheCode) {
    n.Text1.setText(" 0015 ");
    n.Command2.click();
    n.Command3.click();
    ASSERT_TRUE(fs::exists(" 0015 .dat"));  // the text as typed
    const std::string text = slurp(" 0015 .dat");
    EXPECT_EQ(countLines(text), 212u);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), " 105          100.0         0.0");
    EXPECT_EQ(d.dataFileName(), " 0015 .dat");
    EXPECT_TRUE(ui.messages().empty());

    // A changed code names the file, but the section is the one drawn last; an existing file
    // is replaced.
    std::ofstream("2412.dat") << "old";
    n.Text1.setText("2412");
    n.Command3.click();
    EXPECT_EQ(slurp("2412.dat"), text);
    EXPECT_EQ(d.dataFileName(), "2412.dat");
}

TEST_F(NacaDialogTest, SaveRefusesNamesOutsideTheFolderAndReportsFailures) {
    n.Command2.click();
    for (const char* code : {"../x", "/tmp/talven_naca_y", "a\\b"}) {
        ui.shown.clear();
        n.Text1.setText(code);
        n.Command3.click();
        ASSERT_EQ(ui.shown.size(), 1u) << code;
        EXPECT_EQ(ui.shown[0].style, 48);
        EXPECT_NE(ui.shown[0].text.find(std::string(code) + ".dat"), std::string::npos)
            << ui.shown[0].text;
        EXPECT_FALSE(fs::exists(std::string(code) + ".dat")) << code;
    }
    EXPECT_TRUE(d.dataFileName().empty());

    // A file that cannot be created: a folder of that name is in the way.
    fs::create_directory("0015.dat");
    ui.shown.clear();
    n.Text1.setText("0015");
    n.Command3.click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("0015.dat"), std::string::npos) << ui.shown[0].text;
    EXPECT_TRUE(fs::is_directory("0015.dat"));
    EXPECT_TRUE(d.dataFileName().empty());
}

TEST_F(NacaDialogTest, CodesThatAreNotNacaCodesAreNamedInTheStatusLine) {
    for (const char* code : {"0x15", "015", "123456", "2a012"}) {
        n.Text1.setText("0015");
        n.Command1.click();
        EXPECT_EQ(d.Label_x.caption().find("not a NACA"), std::string::npos);
        n.Text1.setText(code);
        n.Command1.click();
        EXPECT_NE(d.Label_x.caption().find("not a NACA 4- or 5-digit code"), std::string::npos)
            << code;
        EXPECT_NE(d.Label_x.caption().find(code), std::string::npos) << code;
    }
    // The section itself follows the rules: four characters with a non-digit give the flat
    // line of an unreadable code, with results 0.
    n.Text1.setText("0x15");
    n.Command2.click();
    EXPECT_EQ(n.Label6.caption(), "0.0");
    EXPECT_EQ(n.Label7.caption(), "0.0");
    EXPECT_EQ(n.Label8.caption(), "0.0");
    for (float y : n.canvasSection().yu) EXPECT_FLOAT_EQ(y, 3894);
    EXPECT_TRUE(ui.shown.empty());  // no message box from the dialog itself
    // A sound code takes the notice back.
    n.Text1.setText("0012");
    n.Command1.click();
    EXPECT_EQ(d.Label_x.caption().find("not a NACA"), std::string::npos);
}

TEST_F(NacaDialogTest, NumbersTheDialogCannotUseChangeNothing) {
    // A text that is not a number counts 0: the section collapses to the leading edge.
    n.Text2.setText("abc");
    n.Command1.click();
    EXPECT_EQ(n.Label6.caption(), "0.0");
    EXPECT_EQ(n.Label8.caption(), "0.0");

    n.Text2.setText("100");
    n.Command2.click();
    const NacaSection drawn = n.canvasSection();
    for (const char* chord : {"1e39", "1e30", "1e400"}) {
        n.Text2.setText(chord);
        n.Command2.click();
        EXPECT_EQ(n.Label6.caption(), "15.0") << chord;  // results kept
        EXPECT_EQ(n.Label8.caption(), "1016.887") << chord;
        EXPECT_NE(d.Label_x.caption().find("out of range"), std::string::npos) << chord;
        EXPECT_EQ(n.canvasSection().yu, drawn.yu) << chord;  // the drawn section kept
    }
    n.Text2.setText("100");
    for (const char* le : {"2e37", "1e39"}) {
        n.Text3[0].setText(le);
        n.Command2.click();
        EXPECT_NE(d.Label_x.caption().find("out of range"), std::string::npos) << le;
        EXPECT_EQ(n.canvasSection().xu, drawn.xu) << le;
    }
    EXPECT_EQ(n.tag(), "1");
    d.redrawCanvas();
    for (const auto& p : canvas.items) {
        EXPECT_TRUE(std::isfinite(p.x1) && std::isfinite(p.y1));
        EXPECT_TRUE(std::isfinite(p.x2) && std::isfinite(p.y2));
    }
}

}  // namespace
}  // namespace talven
