// A batch of plain evaluations gives what the same evaluations give one after the other on the
// designer: the same bits in every value and in rowSpacing, the same message boxes in the same
// order, the same circles - whether it runs on one thread or on several.
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/be_solver.h"
#include "flow/fd_solver.h"
#include "flow/flow_fixture.h"
#include "flow/objective.h"
#include "optimize/batch_evaluation.h"

namespace talven::testing {
namespace {

// A channel wall over world x 0..20: 101 points of a smooth hump of the given height above a
// base height, as a driver hands over the evaluated points of a curve.
Candidate wall(float base, float hump, float held) {
    Candidate c;
    c.n = 100;
    for (int i = 0; i <= 100; ++i) {
        const double x = 20.0 * i / 100;
        const double y = base + hump * std::sin(3.14159265358979 * x / 20) * (1 - x / 40);
        c.xs.push_back(static_cast<float>(4266 + 30 * x));
        c.ys.push_back(static_cast<float>(3894 - 30 * y));
    }
    c.value = held;
    return c;
}

// What an evaluation sequence left behind, for comparison bit by bit.
struct Trace {
    std::vector<uint32_t> values;
    uint32_t rowSpacing = 0;
    std::vector<std::string> boxes;  // text | title | style
    std::vector<std::string> drawing;

    bool operator==(const Trace&) const = default;
};

class BatchEvaluation : public FlowTest {
  protected:
    // The reference: every candidate through the solver's own entry point on the designer.
    Trace serial(std::vector<Candidate> cands) {
        float rs = 7;
        for (Candidate& c : cands) {
            switch (setup.problem) {
                case ProblemKind::FiniteDifference:
                    solveFD(host(), setup, c.xs.data(), c.ys.data(), c.n, 0, c.value,
                            settings.gridNx, settings.gridNy, settings.outletV, settings.relaxation,
                            rs);
                    break;
                case ProblemKind::BoundaryElement:
                    solveBE(host(), c.xs.data(), c.ys.data(), c.n, c.value, settings.gridNx,
                            settings.gridNy, pinCount);
                    break;
                case ProblemKind::Test1:
                    c.value = test1Objective(c.ys.data(), c.n);
                    break;
                case ProblemKind::Test2:
                    c.value = test2Objective(host().canvas(), c.xs.data(), c.ys.data(), c.n);
                    break;
                case ProblemKind::Diffuser:
                    break;
            }
        }
        return trace(cands, rs);
    }

    Trace batch(std::vector<Candidate> cands, int jobs) {
        float rs = 7;
        evaluateBatch(host(), setup, settings, cands, pinCount, rs, jobs);
        return trace(cands, rs);
    }

    Trace trace(const std::vector<Candidate>& cands, float rs) {
        Trace t;
        for (const Candidate& c : cands) t.values.push_back(std::bit_cast<uint32_t>(c.value));
        t.rowSpacing = std::bit_cast<uint32_t>(rs);
        for (const ShownBox& b : ui.shown)
            t.boxes.push_back(b.text + "|" + b.title + "|" + std::to_string(b.style));
        for (const Primitive& p : canvas.items)
            t.drawing.push_back(std::to_string(p.kind) + " " + std::to_string(p.x1) + " " +
                                std::to_string(p.y1) + " " + std::to_string(p.x2) + " " +
                                std::to_string(p.color));
        ui.shown.clear();
        canvas.clear();
        return t;
    }

    // The serial reference, then the batch with one thread and with several.
    void expectSameEverywhere(const std::vector<Candidate>& cands, const char* what) {
        const Trace expected = serial(cands);
        for (int jobs : {1, 2, 4, 0}) {
            SCOPED_TRACE(std::string(what) + ", jobs " + std::to_string(jobs));
            const Trace got = batch(cands, jobs);
            EXPECT_EQ(got.values, expected.values);
            EXPECT_EQ(got.rowSpacing, expected.rowSpacing);
            EXPECT_EQ(got.boxes, expected.boxes);
            EXPECT_EQ(got.drawing, expected.drawing);
        }
    }

    std::vector<Candidate> walls(int count) {
        std::vector<Candidate> cands;
        for (int i = 0; i < count; ++i) cands.push_back(wall(4 + 0.25f * i, 1.5f - 0.4f * i, -1));
        return cands;
    }

    OptSettings settings;
    int pinCount = 0;
};

TEST_F(BatchEvaluation, EachProblemGivesTheSerialResults) {
    const struct {
        ProblemKind problem;
        const char* name;
    } problems[] = {{ProblemKind::FiniteDifference, "FD"},
                    {ProblemKind::BoundaryElement, "BE"},
                    {ProblemKind::Test1, "Test 1"},
                    {ProblemKind::Test2, "Test 2"}};
    for (const auto& p : problems) {
        setup.problem = p.problem;
        const std::vector<Candidate> cands = walls(9);
        expectSameEverywhere(cands, p.name);
    }
    // The values are real results (not the held -1), and the batch drew Test 2's nine circles.
    setup.problem = ProblemKind::FiniteDifference;
    std::vector<Candidate> cands = walls(9);
    float rs = 0;
    evaluateBatch(host(), setup, settings, cands, 0, rs, 2);
    for (const Candidate& c : cands) EXPECT_GE(c.value, 0);
    setup.problem = ProblemKind::Test2;
    canvas.clear();
    evaluateBatch(host(), setup, settings, cands, 0, rs, 2);
    EXPECT_EQ(canvas.count(Primitive::Circle, 12), 9u);
}

TEST_F(BatchEvaluation, FailingSolvesInTheMiddleKeepTheirValueAndShowTheirMessagesInOrder) {
    // FD: a wall whose ends share one x (zero column spacing: gauss1's message, then solveFD's
    // from the velocities),
    // a wall dipping below the axis (10000), and at the end a candidate without points, which
    // fails before the grid and so leaves rowSpacing as the one before it set it.
    setup.problem = ProblemKind::FiniteDifference;
    std::vector<Candidate> cands = walls(6);
    Candidate& closed = cands[2];
    closed.xs.back() = closed.xs.front();
    closed.value = 123.5f;
    cands[3] = wall(-1, 2, 5);
    Candidate none;
    none.n = -1;
    none.value = 42;
    cands.push_back(none);
    expectSameEverywhere(cands, "FD");

    float rs = 0;
    evaluateBatch(host(), setup, settings, cands, 0, rs, 2);
    EXPECT_EQ(cands[2].value, 123.5f);
    EXPECT_EQ(cands[3].value, 10000);
    EXPECT_EQ(cands[6].value, 42);
    const std::vector<std::string> expected = {"Error on subroutine : gauss1",
                                               "Error on subroutine : solveFD",
                                               "Error on subroutine : solveFD"};
    EXPECT_EQ(ui.messages(), expected);
    // The last solve that reached its grid was candidate 5: the row spacing of its grid is the
    // distance from the axis up to its highest point over 9 rows, negative upwards.
    float highest = cands[5].ys[0];
    for (float y : cands[5].ys) highest = std::min(highest, y);
    EXPECT_FLOAT_EQ(rs, (highest - 3894.0f) / 9);
    ui.shown.clear();

    // BE: a wall starting on the axis (height 0: the inlet's stream function divides by it).
    setup.problem = ProblemKind::BoundaryElement;
    cands = walls(5);
    cands[1] = wall(0, 2, 77);
    pinCount = 3;
    expectSameEverywhere(cands, "BE");
    evaluateBatch(host(), setup, settings, cands, pinCount, rs, 2);
    EXPECT_EQ(cands[1].value, 77);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error on subroutine : solveBE"});
}

TEST_F(BatchEvaluation, MessagesAreAnsweredFromTheUiInCandidateOrder) {
    // Each failing candidate takes the next queued answer, as the serial run would; the rest of
    // the queue is left for whatever comes after the batch.
    setup.problem = ProblemKind::BoundaryElement;
    std::vector<Candidate> cands = {wall(0, 1, 1), wall(5, 1, 2), wall(0, 2, 3)};
    ui.buttons = {button::kOk, button::kCancel, button::kRetry};
    float rs = 0;
    evaluateBatch(host(), setup, settings, cands, 0, rs, 2);
    ASSERT_EQ(ui.shown.size(), 2u);
    ASSERT_EQ(ui.buttons.size(), 1u);
    EXPECT_EQ(ui.buttons.front(), button::kRetry);
}

TEST_F(BatchEvaluation, AWorldCoordinateBeyondSingleRangeIsTheBoundaryElementSolversError) {
    // At a zoom of 1e-6 a point 3e38 twips out lies about 1e43 world units away, beyond single
    // range: the solver reports it like any other fault of its arithmetic, keeping the value,
    // instead of letting the conversion's error escape.
    setup.problem = ProblemKind::BoundaryElement;
    host().view().mappingZoom = 1e-6f;
    std::vector<Candidate> cands = walls(3);
    cands[1].xs.back() = 3e38f;
    cands[1].value = 9;
    expectSameEverywhere(cands, "huge");
    float value = 9;
    ASSERT_NO_THROW(
        solveBE(host(), cands[1].xs.data(), cands[1].ys.data(), cands[1].n, value, 10, 10, 0));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error on subroutine : solveBE"});
}

TEST_F(BatchEvaluation, ATinyZoomIsResetOnTheDesignerAsTheSolverResetsIt) {
    // The boundary-element solver converts through the designer's mapping, which puts a zoom
    // below 1e-7 back to 1; a batch leaves the designer's mapping the same way.
    setup.problem = ProblemKind::BoundaryElement;
    std::vector<Candidate> cands = walls(3);
    for (int jobs : {1, 2}) {
        host().view().mappingZoom = 1e-9f;
        float rs = 0;
        evaluateBatch(host(), setup, settings, cands, 0, rs, jobs);
        EXPECT_EQ(host().view().mappingZoom, 1.0f) << "jobs " << jobs;
    }
    // The other problems leave it alone.
    setup.problem = ProblemKind::Test1;
    host().view().mappingZoom = 1e-9f;
    float rs = 0;
    evaluateBatch(host(), setup, settings, cands, 0, rs, 2);
    EXPECT_EQ(host().view().mappingZoom, 1e-9f);
}

TEST(BatchJobs, AllCoresIsAtLeastOneThread) {
    EXPECT_GE(defaultEvaluationJobs(), 1);
}

}  // namespace
}  // namespace talven::testing
