// Undo and redo: the history itself (push, merge, limit, clean state) and the designer's steps,
// which must give back points, table, count labels, menus and drawing exactly.
#include <memory>
#include <string>
#include <vector>

#include "designer/undo_history.h"
#include "designer_fixture.h"

namespace talven::test {
namespace {

// ---- The history alone ----------------------------------------------------------------------

// A command that adds `delta` to a number; commands with the same non-empty key merge.
class AddCommand : public UndoCommand {
  public:
    AddCommand(int& value, int delta, std::string key = "")
        : UndoCommand("Add " + std::to_string(delta)), v_(value), d_(delta), key_(std::move(key)) {
        v_ += d_;  // carried out before it is pushed, as the designer's steps are
    }
    void undo() override { v_ -= d_; }
    void redo() override { v_ += d_; }
    bool mergeWith(const UndoCommand& next) override {
        auto& n = static_cast<const AddCommand&>(next);
        if (key_.empty() || n.key_ != key_) return false;
        d_ += n.d_;
        return true;
    }

  private:
    int& v_;
    int d_;
    std::string key_;
};

TEST(UndoHistory, UndoRedoAndANewStepDropsWhatWasUndone) {
    int v = 0;
    UndoHistory h;
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    h.push(std::make_unique<AddCommand>(v, 1));
    h.push(std::make_unique<AddCommand>(v, 10));
    h.push(std::make_unique<AddCommand>(v, 100));
    EXPECT_EQ(v, 111);
    EXPECT_EQ(h.undoText(), "Add 100");
    h.undo();
    h.undo();
    EXPECT_EQ(v, 1);
    EXPECT_EQ(h.redoText(), "Add 10");
    h.redo();
    EXPECT_EQ(v, 11);
    h.push(std::make_unique<AddCommand>(v, 1000));  // "Add 100" can no longer be redone
    EXPECT_EQ(v, 1011);
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.count(), 3);
    while (h.canUndo()) h.undo();
    EXPECT_EQ(v, 0);
    h.undo();  // nothing left: no effect
    EXPECT_EQ(v, 0);
}

TEST(UndoHistory, MergesOnlyRightAfterAPushAndNeverIntoTheCleanState) {
    int v = 0;
    UndoHistory h;
    h.push(std::make_unique<AddCommand>(v, 1, "k"));
    h.push(std::make_unique<AddCommand>(v, 2, "k"));
    EXPECT_EQ(h.count(), 1);
    h.push(std::make_unique<AddCommand>(v, 4, "other"));
    EXPECT_EQ(h.count(), 2);
    h.undo();
    h.redo();
    h.push(std::make_unique<AddCommand>(v, 8, "other"));  // after a redo: a step of its own
    EXPECT_EQ(h.count(), 3);
    h.setClean();
    h.push(std::make_unique<AddCommand>(v, 16, "other"));  // the saved state stays reachable
    EXPECT_EQ(h.count(), 4);
    EXPECT_FALSE(h.isClean());
    h.undo();
    EXPECT_TRUE(h.isClean());
    EXPECT_EQ(v, 15);
    h.undo();
    h.undo();
    EXPECT_EQ(v, 3);  // 1 and 2 went as one step
}

TEST(UndoHistory, KeepsTheLast200StepsAndLosesACleanStateThatFellOff) {
    int v = 0;
    UndoHistory h;
    h.setClean();
    for (int i = 0; i < 250; ++i) h.push(std::make_unique<AddCommand>(v, 1));
    EXPECT_EQ(h.count(), 200);
    int undone = 0;
    while (h.canUndo()) {
        h.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(v, 50);
    EXPECT_FALSE(h.isClean());  // the empty start fell off the end
}

TEST(UndoHistory, AStepPushedAfterUndoingPastTheCleanStateLosesIt) {
    int v = 0;
    UndoHistory h;
    h.push(std::make_unique<AddCommand>(v, 1));
    h.setClean();
    h.undo();
    h.push(std::make_unique<AddCommand>(v, 2));
    EXPECT_FALSE(h.isClean());
    h.undo();
    EXPECT_FALSE(h.isClean());  // v is 0 now, not the saved 1
}

// ---- The designer's steps -------------------------------------------------------------------

class UndoTest : public DesignerTest {
  protected:
    // The drawing a fresh redraw gives now.
    std::vector<Primitive> drawing() {
        d.redrawCanvas();
        return canvas.items;
    }
    static bool sameDrawing(const std::vector<Primitive>& a, const std::vector<Primitive>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 ||
                a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2 || a[i].color != b[i].color)
                return false;
        return true;
    }
    void expectSame(const Designer::DocumentState& want) {
        const auto now = d.captureState();
        EXPECT_TRUE(now.sameDocument(want));
        for (int r = 0; r < 26; ++r) {
            EXPECT_EQ(d.xct[r].text(), want.xText[r]) << r;
            EXPECT_EQ(d.yct[r].text(), want.yText[r]) << r;
            EXPECT_EQ(d.xct[r].visible(), want.rowShown[r]) << r;
            EXPECT_EQ(d.pts[r].visible(), want.rowShown[r]) << r;
        }
        EXPECT_EQ(d.Label7[0].caption(), want.countText[0]);
        EXPECT_EQ(d.Label7[1].caption(), want.countText[1]);
    }
};

TEST_F(UndoTest, AWholeDragIsOneStepAndUndoGivesBackPointTableAndDrawing) {
    addPoints({{0, 0}, {2, 1}, {4, 0}});
    ASSERT_EQ(d.history().count(), 3);
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Add point");
    const auto before = d.captureState();
    const auto picture = drawing();
    EXPECT_EQ(d.xct[1].text(), "2.0");  // as the Add wrote it

    d.chk_drag.setChecked(true);
    d.mouseMove(1, cx(2), cy(1));  // press on the point: held
    d.mouseMove(1, cx(2.5f), cy(1.5f));
    d.mouseMove(1, cx(3), cy(2));
    d.mouseUp(1, cx(3), cy(2));
    EXPECT_EQ(d.doc().ctrlX[1][1], cx(3));
    EXPECT_EQ(d.history().count(), 4);
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Move point");

    f.mnu_undo.click();
    EXPECT_EQ(d.doc().ctrlX[1][1], 4326.0f);  // 4266 + 30 * 2
    EXPECT_EQ(d.doc().ctrlY[1][1], 3864.0f);  // 3894 - 30 * 1
    EXPECT_EQ(d.xct[1].text(), "2.0");
    expectSame(before);
    EXPECT_TRUE(sameDrawing(canvas.items, picture));
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Add point");
    EXPECT_TRUE(f.mnu_redo.enabled());
    EXPECT_EQ(f.mnu_redo.caption, "&Redo Move point");

    f.mnu_redo.click();
    EXPECT_EQ(d.doc().ctrlX[1][1], cx(3));
    EXPECT_EQ(d.doc().ctrlY[1][1], cy(2));

    // A second drag is a step of its own.
    d.mouseMove(1, cx(4), cy(0));
    d.mouseMove(1, cx(5), cy(0));
    d.mouseUp(1, cx(5), cy(0));
    EXPECT_EQ(d.history().count(), 5);
}

TEST_F(UndoTest, KeystrokesInOneCellMergeAndTheTypedCellStillWaitsForRedraw) {
    addPoints({{0, 0}, {2, 1}, {4, 0}});
    d.selectCurve(1);  // table redraw switch on: typed cells store without redrawing
    const auto before = d.captureState();
    const int clears = canvas.clears;
    for (const char* t : {"1", "1.", "1.5"}) d.yct[1].setText(t);
    EXPECT_EQ(canvas.clears, clears);  // no redraw while typing, as before
    EXPECT_EQ(d.doc().ctrlY[1][1], cy(1.5f));
    EXPECT_EQ(d.history().count(), 4);
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Edit table cell");
    d.xct[1].setText("3");  // another cell: another step
    EXPECT_EQ(d.history().count(), 5);
    d.undo();
    d.undo();
    expectSame(before);
    EXPECT_EQ(d.yct[1].text(), " 1");
    d.redo();
    EXPECT_EQ(d.yct[1].text(), "1.5");
    EXPECT_EQ(d.doc().ctrlY[1][1], cy(1.5f));
}

TEST_F(UndoTest, EveryKindOfEditIsAStepWithItsName) {
    addPoints({{0, 0}, {2, 1}, {4, 0}, {6, 2}});
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"Horizontal mirror", [&] { d.SSCommand2.click(); }},
        {"Vertical mirror", [&] { d.SSCommand3.click(); }},
        {"Apply multipliers",
         [&] {
             d.txt_xscale.setText("2");
             d.SSCommand6.click();
         }},
        {"Change curve kind", [&] { d.Check1[2].click(); }},
        {"Change order", [&] { d.Text1.setText("2"); }},
        {"Change tension", [&] { d.Text2.setText("5"); }},
        {"Delete point",
         [&] {
             d.chk_remove.setChecked(true);
             click(0, 0);  // the multipliers left (0, 0) in place
         }},
        {"Insert point",
         [&] {
             d.Chk_insert.setChecked(true);
             click(6, 0.5f);  // on the leg from (4, 1) to (8, 0)
         }},
        {"Move curve",
         [&] {
             d.Chk_move.setChecked(true);
             drag({4, 1}, {5, 2});
         }},
        {"Clear curves", [&] { d.SSCommand5.click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = d.captureState();
        const bool saveEnabled = f.mnu_save.enabled();
        c.edit();
        ASSERT_EQ(f.mnu_undo.caption, std::string("&Undo ") + c.name);
        const auto after = d.captureState();
        ASSERT_FALSE(after.sameDocument(before));
        d.undo();
        expectSame(before);
        EXPECT_EQ(f.mnu_save.enabled(), saveEnabled);
        d.redo();
        expectSame(after);
    }
    // After "CLEAR" undone, the curves, their table and "&Save control points" are back.
    d.undo();
    EXPECT_EQ(d.doc().ctrlCount[1], 4);  // four added, one deleted, one inserted
    EXPECT_TRUE(f.mnu_save.enabled());
}

TEST_F(UndoTest, NothingChangedIsNoStepAndMenusFollowTheHistory) {
    EXPECT_FALSE(f.mnu_undo.enabled());
    EXPECT_FALSE(f.mnu_redo.enabled());
    d.SSCommand4.click();  // Redraw of an empty document
    d.keyPress('a');
    d.Option1[1].click();
    d.chk_drag.setChecked(true);
    d.mouseMove(1, cx(1), cy(1));  // dragging nothing
    d.mouseUp(1, cx(1), cy(1));
    f.mnu_vbez.click();
    EXPECT_EQ(d.history().count(), 0);
    EXPECT_FALSE(f.mnu_undo.enabled());
    f.mnu_undo.click();  // a disabled item does nothing
    addPoints({{1, 1}});
    EXPECT_TRUE(f.mnu_undo.enabled());
    EXPECT_FALSE(f.mnu_redo.enabled());
    EXPECT_EQ(f.mnu_redo.caption, "&Redo");
}

TEST_F(UndoTest, CaptionShowsTheFileAndAStarWhileChangesAreUnsaved) {
    EXPECT_EQ(f.caption, "  TALVEN");
    addPoints({{1, 1}, {2, 2}});
    EXPECT_EQ(f.caption, "  TALVEN *");
    d.undo();
    d.undo();
    EXPECT_EQ(f.caption, "  TALVEN");  // back at the empty start
    d.redo();
    d.redo();
    d.documentSaved("/some/where/wing.bez");
    f.bezFileName = "/some/where/wing.bez";
    d.updateCaption();
    EXPECT_EQ(f.caption, "  TALVEN - wing.bez");
    addPoints({{3, 3}});
    EXPECT_EQ(f.caption, "  TALVEN - wing.bez *");
    d.undo();
    EXPECT_EQ(f.caption, "  TALVEN - wing.bez");
}

TEST_F(UndoTest, QuitKeyAndExitQuestionAreUnchanged) {
    addPoints({{1, 1}});
    d.keyPress('q');
    EXPECT_TRUE(ui.quitRequested);
    EXPECT_TRUE(ui.shown.empty());  // no question, no message

    ui.quitRequested = false;
    ui.buttons.push_back(button::kNo);
    f.mnu_exit.click();
    ASSERT_EQ(ui.messages(), std::vector<std::string>{" Really want to exit ?"});
    EXPECT_EQ(ui.shown[0].style, 36);
    EXPECT_FALSE(ui.quitRequested);
}

}  // namespace
}  // namespace talven::test
