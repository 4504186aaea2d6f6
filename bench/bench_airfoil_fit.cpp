// The airfoil fit: the time for both surfaces of a 201-point coordinate file (6, 8, 10 and 13
// control points, cambered and supercritical sections), and, once, the table of how close it
// comes to the best RMS that a slow independent search finds (bench/airfoil_reference.h) for
// cambered, high-lift, symmetric and supercritical sections with 6, 8 and 10 control points.
// The table goes to standard output; TALVEN_AIRFOIL_STARTS sets the reference's random starts
// (default 4; -1 prints the fit's column alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/analysis/airfoil_shapes.h"
#include "airfoil_reference.h"
#include "analysis/airfoil_fit.h"

namespace {

using namespace talven;
using airfoilshapes::Kind;

void fitBoth(benchmark::State& state, Kind kind) {
    const AirfoilCoordinates a = airfoilshapes::coordinates(kind, 101);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AirfoilSurfaceFit u, l;
        fitAirfoilSurface(a.upper, n, AirfoilSide::Upper, u);
        fitAirfoilSurface(a.lower, n, AirfoilSide::Lower, l);
        benchmark::DoNotOptimize(u.rms + l.rms);
    }
    state.counters["points"] = static_cast<double>(a.outline.size());
}

void BM_AirfoilFitCambered(benchmark::State& state) {
    fitBoth(state, Kind::Cambered);
}
void BM_AirfoilFitSupercritical(benchmark::State& state) {
    fitBoth(state, Kind::Supercritical);
}
// Both surfaces at once, as the dialog and the batch tool fit them (wall time counts).
void BM_AirfoilFitBothThreads(benchmark::State& state) {
    const AirfoilCoordinates a = airfoilshapes::coordinates(Kind::Cambered, 101);
    for (auto _ : state) {
        AirfoilSurfaceFit u, l;
        fitAirfoilSurfaces(a.upper, a.lower, static_cast<int>(state.range(0)), u, l);
        benchmark::DoNotOptimize(u.rms + l.rms);
    }
}
BENCHMARK(BM_AirfoilFitBothThreads)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AirfoilFitCambered)->Arg(6)->Arg(8)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AirfoilFitSupercritical)
    ->Arg(6)
    ->Arg(8)
    ->Arg(10)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);

void BM_AirfoilRatioTable(benchmark::State& state) {
    const char* env = std::getenv("TALVEN_AIRFOIL_STARTS");
    const int randomStarts = env ? std::atoi(env) : 4;
    double worst = 0;
    for (auto _ : state) {
        std::printf("\n%-28s %-6s %3s %14s %14s %7s\n", "section", "side", "N", "fit rms/c",
                    "reference/c", "ratio");
        for (Kind kind : {Kind::Cambered, Kind::HighLift, Kind::Symmetric, Kind::Supercritical}) {
            const AirfoilCoordinates a = airfoilshapes::coordinates(kind, 101);
            const double chord = 1;  // the sections are written at chord 1
            for (int side = 0; side < 2; ++side) {
                const std::vector<AirfoilPoint>& pts = side == 0 ? a.upper : a.lower;
                std::vector<AirfoilPoint> lowerBest;
                for (int n : {6, 8, 10}) {
                    AirfoilSurfaceFit fit;
                    fitAirfoilSurface(pts, n, side == 0 ? AirfoilSide::Upper : AirfoilSide::Lower,
                                      fit);
                    const double fitRms = reference::rms(fit.control, pts);
                    std::vector<std::vector<AirfoilPoint>> seeds;
                    if (!lowerBest.empty())
                        seeds.push_back(reference::elevated(reference::elevated(lowerBest)));
                    double refRms = 1;  // TALVEN_AIRFOIL_STARTS=-1: the fit's column alone
                    if (randomStarts >= 0)
                        lowerBest = reference::bestFit(pts, n, seeds, randomStarts, refRms);
                    const double ratio = fitRms / refRms;
                    worst = std::max(worst, ratio);
                    std::printf("%-28s %-6s %3d %14.6e %14.6e %7.4f\n",
                                airfoilshapes::kindName(kind), side == 0 ? "upper" : "lower", n,
                                fitRms / chord, refRms / chord, ratio);
                    std::fflush(stdout);
                }
            }
        }
    }
    state.counters["worst_ratio"] = worst;
}
BENCHMARK(BM_AirfoilRatioTable)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
