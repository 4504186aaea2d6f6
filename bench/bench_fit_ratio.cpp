// How close the least-squares fit comes to the best achievable measure: a table of data sets and
// control point counts, each fitted by the least-squares fit (timed) and searched by the slow,
// independent reference search (tests/analysis/fit_reference.h: many random starts, long polish,
// and a polish from the fit's own result, so that a fit stopping short of its basin's floor shows
// too). Counters per row, all average errors in world units:
//   lsq    the least-squares fit             ref    the best the reference search found
//   best   the best figure known for the row (constants below)
//   ratio  lsq / min(lsq, ref, best)         fewer  the least-squares fit with one point fewer
//   quick, error: the other two methods (20 passes, allowance 0, from the restart's start set)
//   deepratio  lsq / the least of those and the deeper search's figure for the row (below)
//   far    the largest distance of a curve point of the fit from its nearest data point: about
//          half a step between data points for a curve that stays with the data
//   crowd  the largest share of the fit's curve points whose nearest data points lie within a
//          twentieth of the data's length of each other: about 0.05 for a curve that runs
//          evenly along the data, more where it lingers or turns slowly (a corner)
// The reference takes seconds per row: pick rows with --benchmark_filter; REF_STARTS and
// REF_BUDGET set its random starts and measures per start (REF_STARTS=0 leaves it out).
// SEEDS=K also fits each row with the seeds 1..K of the search's pseudo-random sequence, to show
// how much of the fit rests on chance:
//   seedmed, seedmax  the middle and the largest ratio over those seeds
//   seedlow           the least average error among them (a candidate for the best known)
// DEEP=W fits each row again with W warped starts of the deeper search (LeastSquaresRequest::
// warps), with the seeds 1..K (or the first alone), to find how low the measure goes:
//   deeplow, deepfar, deepcrowd  the least average error found so, its curve's `far` and `crowd`
//   rms    the root mean square true distance of the data points from the fit's curve: how
//          closely it reproduces the data (each point measured to its foot point on the curve)
// CLOSE=W runs the deeper search with W warps (seeds 1..K) once more, keeping only curves that
// reproduce the data at least as closely as the fit (rms) and have no hook at an end
// (LeastSquaresRequest::rmsLimit): whether a lower measure is to be had without fitting the
// data worse. The measure rewards curves that linger where the data are straight, hug the
// chords between data points or park; this yardstick leaves those out unless they also come
// closer to the data.
//   closelow, closerms  the least average error found so, and its curve's rms
//   closeratio          lsq / closelow
// POINTS=1 prints the control points (world units) of the fit, with DEEP of the deeper curve
// and with CLOSE of the closer one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/analysis/fit_cases.h"
#include "../tests/analysis/fit_reference.h"
#include "analysis/fit_core.h"
#include "analysis/fit_measure.h"
#include "analysis/least_squares_fit.h"

namespace {

using namespace talven;
namespace fc = talven::fitcases;

struct Row {
    const char* name;
    fc::WorldPoints data;
    int count;
    bool slope;
    // The least average error (world units) known for the row: the least figure seen over five
    // full runs of this table (reference searches and fits) when the fit's search was rebuilt,
    // and for the cosine bump with 8 points the figure known when its fault was found; lowered
    // where the fit went below it, marked "fit" (the fit with the closing random search), or a
    // variant of its search tried on the way, marked "trial" (a random search at every count),
    // or the fit with another seed of its pseudo-random sequence, with a variant of its hops
    // (more hops, each polished less) or with more starts (chord-length parameters bent by
    // random smooth warps, with or without the reweighting carried between rounds), marked
    // "seed". Every figure marked "seed" is of a curve that stays with the data (see
    // leastSquaresFit); the noisy sine's earlier "trial" figure
    // (0.0766839) came from a search that let curves run off the data along a pair's line, and
    // such a figure is no fit, so it gave way to the least figure known of a curve on the data.
    // With REF_STARTS=0 the ratio is taken against it alone.
    double bestKnown;
    // The least average error found by the deeper search (DEEP=400 and 800 with SEEDS=8, its
    // evolution strategy over warps with and without restarts) where it went below bestKnown,
    // else 0. Each of those curves stays with the data and within a twentieth of the data's
    // extent of them (`far` 0.39 to 1.39 world units, except the sine wave with 9 points, 2.46,
    // and the noisy sine, 3.33 with 8 points and 3.21 with 11); a deeper figure whose curve
    // strayed farther (the noisy sine with 8 points, 0.0898 at 7.4 units off) is left out.
    // Some of them park: the curve crosses the data in part of its parameter and spends the
    // rest lingering or doubling back where its points lie almost on their pairs' lines (the
    // noisy sine with 11 points keeps 73 of its 100 points within a twentieth of the data's
    // length, `crowd` 0.73; the Gauss bump runs back and forth along its flat tail). Others are
    // plain better fits: the NACA 2412 lower surface's curve (crowd 0.16) spends two control
    // points on the nose, where a fit from fixed parameters has its largest error; the usual
    // search reaches that basin from its orthogonal-distance start (0.000709524 with seed 7).
    double deepest = 0;
};

std::vector<Row> rows() {
    const double pi = fc::kPi;
    return {
        {"cosine_bump_60_free_8", fc::cosineBump(60), 8, false, 0.00544155, 0.0051731},   // seed
        {"cosine_bump_60_free_6", fc::cosineBump(60), 6, false, 0.00666842, 0.00663773},  // seed
        {"cosine_bump_60_slope_10", fc::cosineBump(60), 10, true, 0.006428, 0.00443393},  // seed
        {"naca2412_upper_121_free_6", fc::naca2412Upper(), 6, false, 0.00202069,
         0.00201032},  // seed
        {"naca2412_lower_121_slope_8", fc::nacaSurface(0.02, 0.4, 0.12, 121, false), 8, true,
         0.000709524, 0.000706112},  // seed
        {"naca4415_upper_200_free_12", fc::nacaSurface(0.04, 0.4, 0.15, 200, true), 12, false,
         0.000313011, 0.00030383},  // seed
        {"half_sine_60_slope_5", fc::halfSine(60), 5, true, 0.00759943, 0.007599},
        {"quarter_arc_50_free_4", fc::arc(40, 0, pi / 2, 50), 4, false, 0.00520883},  // seed
        {"c_shape_80_slope_7", fc::arc(40, pi / 3, 5 * pi / 3, 80), 7, true, 0.0188379,
         0.0172895},  // seed
        {"c_shape_200_free_12", fc::arc(40, pi / 3, 5 * pi / 3, 200), 12, false, 0.000100755,
         9.10042e-05},
        {"sine_wave_80_free_6", fc::sineWave(80), 6, false, 0.00619952, 0.00618882},
        {"sine_wave_80_slope_9", fc::sineWave(80), 9, true, 0.00407049, 0.00302753},        // seed
        {"tanh_step_100_free_7", fc::tanhStep(100), 7, false, 0.00321773},                  // seed
        {"gauss_bump_100_free_10", fc::gaussBump(100), 10, false, 0.00317506, 0.00150331},  // seed
        {"noisy_sine_150_slope_8", fc::noisySine(150), 8, true, 0.10956, 0.0914604},
        {"noisy_sine_150_free_11", fc::noisySine(150), 11, false, 0.0787859, 0.0346875},  // seed
        {"corner_41_free_5", fc::sharpCorner(41), 5, false, 0.0991126},
        {"corner_41_slope_9", fc::sharpCorner(41), 9, true, 0.0408612},  // seed
    };
}

LeastSquaresResult lsq(const DataShape& d, int count, bool slope, uint32_t seed = 2024,
                       int warps = 0) {
    LeastSquaresRequest req;
    req.count = count;
    req.constrainSlope = slope;
    req.seed = seed;
    req.warps = warps;
    return leastSquaresFit(d, req, {});
}

float otherFit(const DataShape& d, int count, bool slope, bool quick) {
    FitSettings s;
    s.n = count - 1;
    s.allowance = 0;
    s.constrainSlope = slope;
    s.display = false;
    const FitData data{d.shapeX.data(), d.shapeY.data(), d.shapeLast};
    const FitOutcome o = quick ? quickFit(data, s, FitFrame{}, FitStart{})
                               : errorFit(data, s, FitFrame{}, FitStart{});
    return o.errorMeasured ? o.error : -1;
}

// Prints a curve's control points in world units on one line, after a label and the row's name.
void printPoints(const char* label, const char* name, const std::vector<float>& x,
                 const std::vector<float>& y) {
    std::printf("%s %s", label, name);
    for (size_t i = 0; i < x.size(); ++i) {
        std::printf(" %.6g,%.6g", (x[i] - fc::kOriginX) / fc::kTwips,
                    (fc::kOriginY - y[i]) / fc::kTwips);
    }
    std::printf("\n");
}

void BM_FitRatio(benchmark::State& state, const Row& row) {
    const DataShape d = fc::toShape(row.data);
    LeastSquaresResult r;
    for (auto _ : state) {
        r = lsq(d, row.count, row.slope);
        benchmark::DoNotOptimize(r.ctrlX.data());
    }
    const char* startsText = std::getenv("REF_STARTS");
    const char* budgetText = std::getenv("REF_BUDGET");
    const int starts = startsText ? std::atoi(startsText) : 40;
    fitreference::Found ref;
    if (starts > 0) {
        ref = fitreference::search(d, row.count, row.slope, starts,
                                   budgetText ? std::atol(budgetText) : 4000, {{r.ctrlX, r.ctrlY}});
    }
    const double lsqWorld = r.error / fc::kTwips, refWorld = ref.error / fc::kTwips;
    const double best = std::min({refWorld, lsqWorld, row.bestKnown});
    state.counters["lsq"] = lsqWorld;
    state.counters["ref"] = refWorld;
    state.counters["best"] = row.bestKnown;
    state.counters["ratio"] = best > 0 ? lsqWorld / best : 1;
    const double deepest = row.deepest > 0 ? std::min(best, row.deepest) : best;
    state.counters["deepratio"] = deepest > 0 ? lsqWorld / deepest : 1;
    state.counters["quick"] = otherFit(d, row.count, row.slope, true) / fc::kTwips;
    state.counters["error"] = otherFit(d, row.count, row.slope, false) / fc::kTwips;
    state.counters["fewer"] = lsq(d, row.count - 1, row.slope).error / fc::kTwips;
    state.counters["far"] = fc::farthestFromData(d, r.ctrlX, r.ctrlY) / fc::kTwips;
    state.counters["crowd"] = fc::crowdedShare(d, r.ctrlX, r.ctrlY, 0.05);
    const double rms = fc::rmsFromCurve(d, r.ctrlX, r.ctrlY);
    state.counters["rms"] = rms / fc::kTwips;
    const bool points = std::getenv("POINTS") != nullptr;
    if (points) printPoints("fit", row.name, r.ctrlX, r.ctrlY);
    const char* seedsText = std::getenv("SEEDS");
    const int seeds = seedsText ? std::atoi(seedsText) : 0;
    if (seeds > 0) {
        std::vector<double> found;
        for (int s = 1; s <= seeds; ++s) {
            found.push_back(lsq(d, row.count, row.slope, static_cast<uint32_t>(s)).error /
                            fc::kTwips);
        }
        std::sort(found.begin(), found.end());
        const double low = std::min(best, found.front());
        state.counters["seedlow"] = found.front();
        state.counters["seedmed"] = found[found.size() / 2] / low;
        state.counters["seedmax"] = found.back() / low;
    }
    const char* deepText = std::getenv("DEEP");
    const int warps = deepText ? std::atoi(deepText) : 0;
    if (warps > 0) {
        LeastSquaresResult deepest;
        for (int s = 1; s <= std::max(seeds, 1); ++s) {
            LeastSquaresResult f = lsq(d, row.count, row.slope, static_cast<uint32_t>(s), warps);
            if (deepest.ctrlX.empty() || f.error < deepest.error) deepest = f;
        }
        state.counters["deeplow"] = deepest.error / fc::kTwips;
        state.counters["deepfar"] =
            fc::farthestFromData(d, deepest.ctrlX, deepest.ctrlY) / fc::kTwips;
        state.counters["deepcrowd"] = fc::crowdedShare(d, deepest.ctrlX, deepest.ctrlY, 0.05);
        if (points) printPoints("deep", row.name, deepest.ctrlX, deepest.ctrlY);
    }
    const char* closeText = std::getenv("CLOSE");
    const int closeWarps = closeText ? std::atoi(closeText) : 0;
    if (closeWarps > 0) {
        // The same deeper search among the curves that reproduce the data at least as closely
        // as the fit and have no hook at an end (see LeastSquaresRequest::rmsLimit).
        LeastSquaresResult closest = r;
        for (int s = 1; s <= std::max(seeds, 1); ++s) {
            LeastSquaresRequest req;
            req.count = row.count;
            req.constrainSlope = row.slope;
            req.seed = static_cast<uint32_t>(s);
            req.warps = closeWarps;
            req.rmsLimit = rms;
            try {
                LeastSquaresResult f = leastSquaresFit(d, req, {});
                if (f.error < closest.error) closest = f;
            } catch (const FitFault&) {
                // no curve of the count reproduces the data that closely: the fit stands
            }
        }
        state.counters["closelow"] = closest.error / fc::kTwips;
        state.counters["closeratio"] = closest.error > 0 ? r.error / closest.error : 1;
        state.counters["closerms"] = fc::rmsFromCurve(d, closest.ctrlX, closest.ctrlY) / fc::kTwips;
        if (points) printPoints("close", row.name, closest.ctrlX, closest.ctrlY);
    }
}

const bool registered = [] {
    static const std::vector<Row> table = rows();
    for (const Row& row : table) {
        benchmark::RegisterBenchmark(("BM_FitRatio/" + std::string(row.name)).c_str(), BM_FitRatio,
                                     row)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
