// "Export..." of the grid dialog: enabled once "OK" has built a grid, the save dialog with the
// three types, each type written where the user chose, and the refusal of a folded grid.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid/grid_dialog.h"
#include "grid_fixture.h"

namespace talven {
namespace {

class GridExportDialog : public test::TempDirTest {
  protected:
    test::FakeHost host;
    GridDialog dlg{host};

    void build(const std::vector<std::pair<float, float>>& curve) {
        host.setCurve(1, curve);
        dlg.startFromToolbox();
        dlg.Text1.setText("8");
        dlg.Text2.setText("4");
        dlg.Command1[0].click();
    }
    void answer(const std::string& path, int filterIndex) {
        FileDialogResult r = ScriptedUi::answer(path);
        r.filterIndex = filterIndex;
        host.scripted.files.push_back(r);
    }
};

TEST_F(GridExportDialog, EachTypeWrittenWhereChosen) {
    EXPECT_EQ(dlg.Command2.caption(), "Export...");
    EXPECT_FALSE(dlg.Command2.enabled());
    build({{-60, 20}, {-30, 45}, {0, 50}, {30, 35}, {60, 25}});
    ASSERT_TRUE(dlg.lastOutcome().ok);
    EXPECT_TRUE(dlg.Command2.enabled());

    struct Case {
        std::string chosen;
        int filterIndex;  // 0: the dialog did not tell; the extension does
        std::string written, firstLine;
    };
    const std::vector<Case> cases = {
        {"case", 1, "case/constant/polyMesh/points", "FoamFile"},
        {"mesh", 2, "mesh.msh", "$MeshFormat"},
        {"mesh.su2", 3, "mesh.su2", "NDIME= 2"},
        {"other.msh", 0, "other.msh", "$MeshFormat"},
        {"other.su2", 0, "other.su2", "NDIME= 2"},
    };
    int expectedIndex = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        answer((dir_ / c.chosen).string(), c.filterIndex);
        dlg.Command2.click();
        ASSERT_FALSE(host.scripted.fileRequests.empty());
        const FileDialogRequest& req = host.scripted.fileRequests.back();
        EXPECT_TRUE(req.save);
        EXPECT_EQ(req.filter,
                  "OpenFOAM case (folder)|*|Gmsh mesh (*.msh)|*.msh|SU2 mesh (*.su2)|*.su2");
        EXPECT_EQ(req.filterIndex, expectedIndex);  // the type chosen last comes first
        expectedIndex = c.filterIndex ? c.filterIndex : expectedIndex;
        if (c.filterIndex == 0) expectedIndex = c.chosen.back() == 'h' ? 2 : 3;
        EXPECT_EQ(read(c.written).substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(host.scripted.messages().size(), 0u);
    }
    // Cancelled: nothing more is written.
    const auto before = std::distance(std::filesystem::directory_iterator(dir_), {});
    dlg.Command2.click();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), before);
}

TEST_F(GridExportDialog, FoldedGridIsRefusedAndARefusedSizeKeepsTheLastGrid) {
    // The curve crosses the axis: the cells beyond the crossing turn over.
    build({{-60, 20}, {0, -20}, {60, 20}});
    ASSERT_TRUE(dlg.lastOutcome().ok);
    const int folded = gridQuality(dlg.lastOutcome().grid).folded;
    ASSERT_GT(folded, 0);
    answer((dir_ / "mesh.msh").string(), 2);
    dlg.Command2.click();
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_EQ(host.scripted.messages()[0].rfind("The grid has ", 0), 0u);
    EXPECT_NE(host.scripted.messages()[0].find(" folded or zero-area cells; solvers would reject "
                                               "it, so it is not exported."),
              std::string::npos);
    EXPECT_FALSE(exists("mesh.msh"));

    // A size the dialog refuses builds nothing: the export goes with the grid.
    dlg.Text1.setText("0");
    dlg.Command1[0].click();
    EXPECT_TRUE(dlg.Command2.enabled());  // the message came before anything was built
    build({{-60, 20}, {-30, 45}, {60, 25}});
    EXPECT_TRUE(dlg.Command2.enabled());
}

}  // namespace
}  // namespace talven
