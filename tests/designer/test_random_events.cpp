// Many thousands of random mouse, key, table, toolbox, file opening, undo and redo events in all
// modes must keep the document sound: counts within 0..13, the shown table rows exactly the
// existing points, every stored number finite, curve 1 or 2 active and the re-entrancy guard
// released. Undoing every step of a stretch of such events gives back its start exactly.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "designer_fixture.h"
#include "files/files_fixture.h"
#include "platform/number_text.h"

namespace talven::test {
namespace {

class RandomEvents : public DesignerTest {
  protected:
    std::mt19937 rng{20261213};
    talven::testing::ScratchDir dir;
    std::vector<std::string> files;

    RandomEvents() {
        // Control point files to open: fewer points than the table may show, full curves, one
        // saved at zoom 0.5 (it moves the view when opened at zoom 1), and a broken one.
        std::string full = "Controlpoints\r\n 1 \r\n";
        for (int c = 1; c <= 2; ++c) {
            full += " " + std::to_string(c) + "            13\r\n";
            for (int i = 0; i < 13; ++i)
                full += " " + std::to_string(i) + " " + std::to_string(i * 8 - 50) + " " +
                        std::to_string(c * 10 - (i % 4) * 7) + "\r\n";
        }
        const std::pair<const char*, std::string> texts[] = {
            {"two.bez",
             "Controlpoints\r\n 1 \r\n 1             2\r\n 0 -5  1\r\n 1  5  2\r\n"
             " 2             1\r\n 0  0 -3\r\n"},
            {"full.bez", full},
            {"half.bez",
             "Controlpoints\r\n .5 \r\n 1             3\r\n 0 -20  10\r\n 1  0  30\r\n"
             " 2  40  5\r\n 2             0\r\n"},
            {"broken.bez", "Controlpoints\r\n 1 \r\n 1             4\r\n 0  1  1\r\n"},
        };
        for (const auto& [name, text] : texts) {
            files.push_back(dir.file(name));
            talven::testing::writeText(files.back(), text);
        }
    }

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
        switch (pick(24)) {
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
            case 20:
                if (pick(3) == 0) {
                    ui.files.push_back(
                        ScriptedUi::answer(files[pick(static_cast<int>(files.size()))]));
                    f.mnu_open.click();
                }
                break;
            case 21:
            case 22:
                f.mnu_undo.click();
                break;
            case 23:
                f.mnu_redo.click();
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
    // Only the refusal of a multiplier and the broken file are ever reported: no "Error in sub"
    // from the editor.
    for (const auto& text : ui.messages())
        ASSERT_TRUE(text.rfind(" Cannot resize the curve, ", 0) == 0 ||
                    text == "Invalid file format or data out of range")
            << text;
}

// Choosing a curve is no step, yet it rewrites the curve's cells and count label from its points
// (a typed "1e999" that stored nothing becomes the point's value, "2.0" typed by Add becomes
// " 2", "CLEAR"'s "0" becomes " 0"); so the cells' texts are left out here and the count labels
// compared by their number (the undo tests check texts where every change is a step).
// Everything else must be the same bit for bit.
bool sameButCellTexts(const Designer::DocumentState& a, const Designer::DocumentState& b) {
    Designer::DocumentState x = a, y = b;
    x.xText = y.xText = x.yText = y.yText = {};
    for (int p = 0; p < 2; ++p) {
        if (leadingNumber(a.countText[p]) != leadingNumber(b.countText[p])) return false;
        x.countText[p] = y.countText[p] = "";
    }
    return x.sameDocument(y);
}

TEST_F(RandomEvents, UndoingEverythingGivesBackTheStartAndRedoingTheEnd) {
    for (int round = 0; round < 40; ++round) {
        d.history().clear();
        const auto start = d.captureState();
        MenuItem* switches[] = {&f.mnu_vbez, &f.mnu_vcl, &f.mnu_vcp, &f.mnu_vshape};
        bool startSwitches[4];
        for (int k = 0; k < 4; ++k) startSwitches[k] = switches[k]->checked();
        d.redrawCanvas();
        const std::vector<Primitive> startDrawing = canvas.items;
        for (int step = 0; step < 60; ++step) {
            randomEvent();
            checkInvariants(step);
            if (HasFatalFailure()) return;
        }
        d.mouseUp(1, 0, 0);                                // no drag left open
        while (d.history().canRedo()) f.mnu_redo.click();  // the round may end in undos
        const auto end = d.captureState();
        while (d.history().canUndo()) {
            f.mnu_undo.click();
            checkInvariants(-1);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(sameButCellTexts(d.captureState(), start)) << "round " << round;
        // The view switches are no part of the document: with them as they were, the drawing
        // is the start's again.
        for (int k = 0; k < 4; ++k) switches[k]->setChecked(startSwitches[k]);
        d.redrawCanvas();
        {
            ASSERT_EQ(canvas.items.size(), startDrawing.size()) << "round " << round;
            for (size_t i = 0; i < startDrawing.size(); ++i) {
                const Primitive &p = canvas.items[i], &q = startDrawing[i];
                ASSERT_TRUE(p.kind == q.kind && p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 &&
                            p.y2 == q.y2 && p.color == q.color)
                    << "round " << round << " item " << i;
            }
        }
        while (d.history().canRedo()) f.mnu_redo.click();
        ASSERT_TRUE(sameButCellTexts(d.captureState(), end)) << "round " << round;
    }
}

}  // namespace
}  // namespace talven::test
