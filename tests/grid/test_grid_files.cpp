// "mingrd1.dat" and "talven.gin": layout, order and number forms, checked against texts written
// out by hand for a 1 x 1 grid and against the line counts of the default 20 x 10 grid.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "grid_fixture.h"

namespace talven {
namespace {

class GridFiles : public test::TempDirTest {
  protected:
    ViewMapping view;  // origin (4266, 3894), zoom 1

    // Control points at world (-10, 20), (0, 30), (12.5, 10.5); a 1 x 1 grid has exactly the
    // four corners (-10, 0), (12.5, 0), (-10, 20), (12.5, 10.5).
    Grid cornerGrid() {
        const float X[] = {3966, 4266, 4641}, Y[] = {3294, 2994, 3579};
        return evaluatePatch(buildControlNet(X, Y, 2, view.originY, true), 1, 1);
    }
    // A 20 x 10 grid under an arch from world x -60 to 60.
    Grid defaultGrid() {
        const float X[] = {2466, 3366, 4266, 5166, 6066}, Y[] = {3294, 2544, 2394, 2844, 3144};
        return evaluatePatch(buildControlNet(X, Y, 4, view.originY, true), 20, 10);
    }
    static std::string pad(const std::string& s) {  // to the next 14-column print zone
        return s + std::string(14 - s.size() % 14, ' ');
    }
};

TEST_F(GridFiles, CornerGridTextsWrittenByHand) {
    const Grid g = cornerGrid();
    ASSERT_TRUE(writeGridDat(g, view, "", nullptr));
    ASSERT_TRUE(writeGridGin(g, view, "", nullptr));
    const std::string dat = pad("-10.0") + ".0\r\n" + pad("12.5") + ".0\r\n" + "\r\n" +
                            pad("-10.0") + "20.0\r\n" + pad("12.5") + "10.5\r\n" + "\r\n";
    EXPECT_EQ(read(kGridDatName), dat);
    const std::string gin = "T T F F F\r\n" + pad(" 1 ") + pad(" 1 ") + " 2\r\n" +
                            "South-North boundary types\r\n4 4\r\n" +
                            "East-West boundary types\r\n1 2\r\n" + "x-y coordinate\r\n" +
                            pad("-10.0") + ".0\r\n" + pad("-10.0") + "20.0\r\n" + pad("12.5") +
                            ".0\r\n" + pad("12.5") + "10.5\r\n" + "1.0\r\n";
    EXPECT_EQ(read(kGridGinName), gin);
}

TEST_F(GridFiles, DefaultSizeLineCountsAndHead) {
    const Grid g = defaultGrid();
    const std::vector<std::string> dat = lines(gridDatText(g, view));
    ASSERT_EQ(dat.size(), 242u);  // 11 blocks of 21 point lines and an empty line
    for (size_t k = 0; k < dat.size(); ++k) EXPECT_EQ(dat[k].empty(), k % 22 == 21) << k;

    const std::vector<std::string> gin = lines(gridGinText(g, view));
    ASSERT_EQ(gin.size(), 267u);
    EXPECT_EQ(gin[0], "T T F F F");
    // 20 in the first print zone, 10 from column 15, " 2" from column 29.
    EXPECT_EQ(gin[1], " 20" + std::string(11, ' ') + " 10" + std::string(11, ' ') + " 2");
    EXPECT_EQ(gin[2], "South-North boundary types");
    for (int k = 3; k < 23; ++k) EXPECT_EQ(gin[k], "4 4") << k;
    EXPECT_EQ(gin[23], "East-West boundary types");
    for (int k = 24; k < 34; ++k) EXPECT_EQ(gin[k], "1 2") << k;
    EXPECT_EQ(gin[34], "x-y coordinate");
    EXPECT_EQ(gin[266], "1.0");

    // The axis row starts each column of "talven.gin" and fills the first block of
    // "mingrd1.dat"; the end columns lie exactly on the axis (y ".0") at world x -60 and 60.
    EXPECT_EQ(gin[35], pad("-60.0") + ".0");
    EXPECT_EQ(dat[0], gin[35]);
    EXPECT_EQ(dat[20], pad("60.0") + ".0");
    EXPECT_EQ(gin[35 + 20 * 11], dat[20]);
    // The curve row: last line of each column, last block of the dat file; the end points of
    // the curve are the end control points.
    EXPECT_EQ(gin[35 + 10], pad("-60.0") + "20.0");
    EXPECT_EQ(dat[220], gin[35 + 10]);
    EXPECT_EQ(dat[240], pad("60.0") + "25.0");
    // "talven.gin" is the transpose: column a, row b there is row b, column a here.
    EXPECT_EQ(gin[35 + 7 * 11 + 4], dat[4 * 22 + 7]);
}

TEST_F(GridFiles, WorldCoordinatesFollowTheView) {
    const Grid g = cornerGrid();
    view.originX = 4566;     // axes 10 units to the right: every x drops by 10
    view.setMappingZoom(2);  // and each unit is 60 twips
    const std::vector<std::string> dat = lines(gridDatText(g, view));
    EXPECT_EQ(dat[0], pad("-10.0") + ".0");   // (3966 - 4566) / 60
    EXPECT_EQ(dat[4], pad("1.25") + "5.25");  // (4641 - 4566) / 60, (3894 - 3579) / 60
}

TEST_F(GridFiles, FailedWriteLeavesNoFile) {
    std::string error;
    EXPECT_FALSE(writeGridDat(cornerGrid(), view, "missing/folder", &error));
    EXPECT_NE(error.find(kGridDatName), std::string::npos) << error;
    EXPECT_FALSE(exists("missing"));
}

TEST_F(GridFiles, FilesGoToTheOutputFolder) {
    std::filesystem::create_directory("out");
    ASSERT_TRUE(writeGridGin(cornerGrid(), view, "out", nullptr));
    EXPECT_TRUE(exists("out/talven.gin"));
    EXPECT_FALSE(exists("talven.gin"));
}

TEST_F(GridFiles, Plot3dLayout) {
    EXPECT_EQ(plot3dText(cornerGrid(), view), "2 2\n-10 12.5 -10 12.5\n0 0 20 10.5\n");
}

}  // namespace
}  // namespace talven
