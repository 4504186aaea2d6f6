// Many thousands of random mouse, key, table and toolbox events in all modes must keep the
// document sound: counts within 0..13, the shown table rows exactly the existing points, every
// stored number finite, curve 1 or 2 active and the re-entrancy guard released.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "designer_fixture.h"

namespace talven::test {
namespace {

class RandomEvents : public DesignerTest {
  protected:
    std::mt19937 rng{20261213};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    template <class T, size_t N>
    const T& oneOf(const T (&items)[N]) {
        return items[pick(static_cast<int>(N))];
    }

    // A pointer position: near an existing point or leg most of the time, on the canvas border,
    // or anywhere including outside the canvas.
    void position(float& x, float& y) {
        const CurveSet& doc = d.doc();
        const int c = 1 + pick(2);
        switch (pick(4)) {
            case 0:
            case 1:
                if (doc.ctrlCount[c] > 0) {
                    const int i = pick(doc.ctrlCount[c]);
                    x = doc.ctrlX[i][c] + uniform(-60, 60);
                    y = doc.ctrlY[i][c] + uniform(-60, 60);
                    return;
                }
                [[fallthrough]];
            case 2:
                x = uniform(100, 8430);
                y = uniform(90, 7700);
                return;
            default: {
                const float xs[] = {120, 121, 8411, 8412, 4266, -1e6f, 9000};
                const float ys[] = {108, 109, 7679, 7680, 3894, 1e6f, -50};
                x = oneOf(xs);
                y = oneOf(ys);
            }
        }
    }

    void randomEvent() {
        static const char* cellTexts[] = {"",       "-",      ".",      "abc",   "1e999",
                                          "-1e400", "12.5",   "200",    "-300",  "1e38",
                                          "3.5e38", "nan",    "inf",    "1e-45", "-0",
                                          "0.0001", "134.99", "-125.5", "7,5",   "  42x"};
        static const char* factors[] = {"2",   "0.5", "-1",   "0", "1e300", "1e38", "1e-40",
                                        "nan", "inf", "1.00", "",  "-2.5",  "3e38"};
        static const char* orders[] = {"0", "1", "2", "3", "4", "13", "-1", "1e999", "abc", "2.5"};
        static const char* tensions[] = {"0", "10", "250", "1e-30", "-5", "1e40", "x", "0.001"};
        float x = 0, y = 0;
        switch (pick(20)) {
            case 0:
            case 1:
            case 2:
                position(x, y);
                d.mouseMove(pick(2), x, y);
                break;
            case 3:
            case 4:
                position(x, y);
                d.mouseMove(1, x, y);
                position(x, y);
                d.mouseMove(1, x, y);
                break;
            case 5:
            case 6:
                position(x, y);
                d.mouseMove(0, x, y);
                d.mouseDown(1 + pick(2), x, y);
                break;
            case 7:
                position(x, y);
                d.mouseUp(1, x, y);
                break;
            case 8: {  // a mode box or a kind box
                CheckBox* boxes[] = {&d.chk_add, &d.chk_drag, &d.chk_remove, &d.Chk_insert,
                                     &d.Chk_move};
                if (pick(3))
                    boxes[pick(5)]->click();
                else
                    d.Check1[pick(5)].click();
                break;
            }
            case 9:
            case 10: {  // typing into a shown cell
                std::vector<TextBox*> shown;
                for (int r = 0; r < 26; ++r) {
                    if (d.xct[r].visible()) shown.push_back(&d.xct[r]);
                    if (d.yct[r].visible()) shown.push_back(&d.yct[r]);
                }
                if (shown.empty()) break;
                TextBox* cell = shown[pick(static_cast<int>(shown.size()))];
                if (pick(2))
                    cell->setText(oneOf(cellTexts));
                else
                    cell->setText(std::to_string(uniform(-200, 200)));
                break;
            }
            case 11:
                d.Option1[pick(2)].click();
                break;
            case 12:
                if (pick(2)) {
                    d.Text1.setText(oneOf(orders));
                    d.Text1.doubleClick();
                } else {
                    d.Text2.setText(oneOf(tensions));
                    d.Text2.doubleClick();
                }
                break;
            case 13:
                (pick(2) ? d.SSCommand2 : d.SSCommand3).click();
                break;
            case 14:
                d.txt_xscale.setText(oneOf(factors));
                d.txt_yscale.setText(oneOf(factors));
                d.SSCommand6.click();
                break;
            case 15:
                if (pick(4) == 0) d.SSCommand5.click();
                break;
            case 16:
                d.SSCommand4.click();
                break;
            case 17: {
                Button* views[] = {&d.SSCommand11, &d.SSCommand12, &d.SSCommand13};
                views[pick(3)]->click();
                if (pick(4) == 0) f.mnu_col.click();
                if (pick(4) == 0) f.mnu_vcl.click();
                break;
            }
            case 18:
                d.keyPress(static_cast<char>('a' + pick(26)));
                break;
            default:
                d.selectCurve(1 + pick(2));
                break;
        }
    }

    void checkInvariants(long step) {
        const CurveSet& doc = d.doc();
        ASSERT_TRUE(doc.activeCurve == 1 || doc.activeCurve == 2) << step;
        ASSERT_EQ(doc.tableUpdating, 0) << step;
        ASSERT_TRUE(d.Shape1.tag() == "0" || d.Shape1.tag() == "1") << step;
        for (int c = 1; c <= 2; ++c) {
            const int n = doc.ctrlCount[c];
            ASSERT_GE(n, 0) << step;
            ASSERT_LE(n, 13) << step;
            for (int k = 0; k < 13; ++k) {
                const int r = k + 13 * (c - 1);
                const bool exists = k < n;
                ASSERT_EQ(d.xct[r].visible(), exists) << "step " << step << " row " << r;
                ASSERT_EQ(d.yct[r].visible(), exists) << "step " << step << " row " << r;
                ASSERT_EQ(d.pts[r].visible(), exists) << "step " << step << " row " << r;
                ASSERT_TRUE(std::isfinite(doc.ctrlX[k][c]) && std::isfinite(doc.ctrlY[k][c]))
                    << step;
            }
            for (int i = 0; i <= kSegments; ++i)
                ASSERT_TRUE(std::isfinite(doc.curveX[i][c]) && std::isfinite(doc.curveY[i][c]))
                    << step;
        }
        ASSERT_TRUE(std::isfinite(doc.scaleX) && std::isfinite(doc.scaleY)) << step;
        ASSERT_TRUE(std::isfinite(doc.zoom)) << step;
        for (const auto& p : canvas.items)
            ASSERT_TRUE(std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) &&
                        std::isfinite(p.y2))
                << step;
        ASSERT_EQ(d.Label_x.caption().find("nan"), std::string::npos) << step;
        ASSERT_EQ(d.Label_x.caption().find("inf"), std::string::npos) << step;
    }
};

TEST_F(RandomEvents, DocumentStaysSound) {
    const auto start = std::chrono::steady_clock::now();
    long step = 0;
    int fullest = 0;
    for (; step < 30000; ++step) {
        randomEvent();
        checkInvariants(step);
        for (int c = 1; c <= 2; ++c) fullest = std::max<int>(fullest, d.doc().ctrlCount[c]);
        if (HasFatalFailure()) return;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
    }
    EXPECT_GT(step, 2000);
    EXPECT_GE(fullest, 10);  // the run did build long curves
    // Only the refusal of a multiplier is ever reported: no "Error in sub" from the editor.
    for (const auto& text : ui.messages())
        ASSERT_EQ(text.rfind(" Cannot resize the curve, ", 0), 0u) << text;
}

}  // namespace
}  // namespace talven::test
