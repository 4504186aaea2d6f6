// The solver exports of a 200 x 100 grid under a five-point arch: the preparation (world
// coordinates and the check for bad cells) and each export written whole to a temporary folder,
// atomically as the program writes it (OpenFOAM case, Gmsh mesh, SU2 mesh).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "grid/export_foam.h"
#include "grid/export_gmsh.h"
#include "grid/export_su2.h"
#include "grid/grid.h"
#include "grid/grid_export.h"

namespace {

talven::Grid archGrid(talven::ViewMapping& view) {
    const float X[] = {2466, 3366, 4266, 5166, 6066}, Y[] = {3294, 2544, 2394, 2844, 3144};
    return talven::evaluatePatch(talven::buildControlNet(X, Y, 4, view.originY, true), 200, 100);
}

// A fresh temporary folder for the benchmark's files, removed at the end.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "talven-bench-export-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_PrepareExport200x100(benchmark::State& state) {
    talven::ViewMapping view;
    const talven::Grid grid = archGrid(view);
    for (auto _ : state) {
        talven::ExportGrid g;
        benchmark::DoNotOptimize(talven::prepareGridExport(grid, view, g, nullptr));
    }
}
BENCHMARK(BM_PrepareExport200x100)->Unit(benchmark::kMillisecond);

template <int Format>
void BM_Export200x100(benchmark::State& state) {
    talven::ViewMapping view;
    const talven::Grid grid = archGrid(view);
    Scratch scratch;
    const std::string names[] = {"case", "grid.msh", "grid.su2"};
    const std::string path = (scratch.dir / names[Format]).string();
    for (auto _ : state) {
        std::string error;
        const bool ok = talven::exportGrid(
            grid, view, static_cast<talven::GridExportFormat>(Format), path, 1.0, &error);
        if (!ok) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_Export200x100<0>)->Name("BM_ExportFoamCase200x100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export200x100<1>)->Name("BM_ExportGmsh200x100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export200x100<2>)->Name("BM_ExportSu2200x100")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The OpenFOAM case's texts built in memory as whole strings (the form the tests read): the
// conversion of the numbers without the file system, plus the strings' growth.
void BM_FoamCaseTexts200x100(benchmark::State& state) {
    talven::ViewMapping view;
    const talven::Grid grid = archGrid(view);
    talven::ExportGrid g;
    if (!talven::prepareGridExport(grid, view, g, nullptr)) {
        state.SkipWithError("the grid was refused");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(talven::foamCaseFiles(g, 1.0));
}
BENCHMARK(BM_FoamCaseTexts200x100)->Unit(benchmark::kMillisecond);

}  // namespace
