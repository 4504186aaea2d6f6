// "Open airfoil coordinates..." fed a few thousand damaged copies of good Selig and Lednicer
// files (a fixed seed, so a failure repeats): each open either loads an airfoil whose outline is
// a sound data plot, or shows one message and changes nothing. Never a crash or a non-finite
// value.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../analysis/airfoil_shapes.h"
#include "files/airfoil_file.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

std::string damage(std::string s, std::mt19937& rng) {
    static const char* const kTokens[] = {
        "\n",  "\r\n", "\r",  " ",  "\t", ",", "-",       ".",    "e",   "1E308", "1e999",
        "nan", "inf",  "41.", "21", "2",  "0", "61. 61.", "NAME", "0x1", "\n\n",  "1e-300"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
            case 0:  // a byte changed to anything
                if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
                break;
            case 1:  // a token put in
                s.insert(at, kTokens[rng() % std::size(kTokens)]);
                break;
            case 2:  // a run taken out
                if (!s.empty()) s.erase(at % s.size(), 1 + rng() % 12);
                break;
            case 3:  // cut short
                s.resize(at);
                break;
            case 4: {  // a run repeated (lines twice, surfaces longer)
                if (s.empty()) break;
                const size_t from = at % s.size();
                s.insert(at, s.substr(from, 1 + rng() % 60));
                break;
            }
            default:  // a digit changed
                if (!s.empty()) s[at % s.size()] = static_cast<char>('0' + rng() % 10);
                break;
        }
    }
    return s;
}

TEST(AirfoilMutation, DamagedFilesLoadSoundlyOrChangeNothing) {
    const auto section = airfoilshapes::section(airfoilshapes::Kind::Cambered, 21);
    std::string lednicer = "LED\n21. 21.\n\n";
    char line[64];
    for (const auto* surface : {&section.upper, &section.lower}) {
        for (const AirfoilPoint& p : *surface) {
            std::snprintf(line, sizeof line, "%.5f %.5f\n", p.x, p.y);
            lednicer += line;
        }
        lednicer += "\n";
    }
    const std::string good[] = {airfoilshapes::seligText(section, "SELIG"), lednicer};
    ScratchDir dir;
    const std::string path = dir.file("damaged.dat");
    Bench b;
    b.setCurve(1, {{0, 0}, {10, 10}, {20, 0}});
    std::mt19937 rng(18);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string text = damage(good[round % 2], rng);
        writeText(path, text);
        const Snapshot before(b);
        const size_t boxes = b.ui.messages().size();
        b.choose(path);
        b.wb.openAirfoil();
        const CurveSet& doc = b.doc();
        if (b.ui.messages().size() == boxes) {
            // Loaded: the outline is the plot, the fit may run on it.
            ++loaded;
            ASSERT_TRUE(b.wb.airfoilFit.airfoilLoaded()) << text;
            ASSERT_TRUE(b.frame.mnu_fitfoil.enabled());
            const DataShape& s = b.d.dataShape();
            ASSERT_GE(s.shapeLast, 6);
            for (int i = 0; i <= s.shapeLast; ++i)
                ASSERT_TRUE(std::isfinite(s.shapeX[i]) && std::isfinite(s.shapeY[i]));
            ASSERT_TRUE(std::isfinite(doc.zoom) && doc.zoom > 0);
        } else {
            ++refused;
            ASSERT_EQ(b.ui.messages().size(), boxes + 1) << text;
            EXPECT_EQ(b.ui.shown.back().title, "File error");
            before.expectSame(b);
            if (::testing::Test::HasFailure()) FAIL() << text;
        }
    }
    // Both outcomes are exercised.
    EXPECT_GT(loaded, 150);
    EXPECT_GT(refused, 150);
}

}  // namespace
}  // namespace talven::testing
