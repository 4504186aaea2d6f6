// Both readers fed a few thousand mutated copies of good files (a fixed seed, so a failure
// repeats): each read either succeeds with a sound document or shows the file error and
// changes nothing. Never a crash, an out-of-bounds read or a non-finite value.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "files/control_point_file.h"
#include "files/data_file.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

// Applies one to four random edits to a copy of a seed file and returns it. Each edit picks a
// position `at` from 0 to s.size(), so an insertion or a truncation can land at the very end.
std::string mutate(std::string s, std::mt19937& rng) {
    // Text pieces that case 1 inserts whole, chosen uniformly by rng() modulo the array's length.
    static const char* const kTokens[] = {"0", "13", "14", "-1",    "1E38", "3E38", "1E-38",
                                          ".", ",",  " ",  "\r\n",  "e",    "-",    "99999",
                                          "2", "1",  "\n", "32768", "nan",  "inf",  "0x1"};
    std::uniform_int_distribution<int> pick(0, 7);
    // rng() % 4 gives 0..3, so there are 1..4 edits.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // `at` may equal s.size(), one past the last byte, so the cases that touch a single byte
        // or start a run reduce it with at % s.size().
        const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (pick(rng)) {
            case 0:  // flip a byte
                if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
                break;
            case 1:  // insert a token
                s.insert(at, kTokens[rng() % std::size(kTokens)]);
                break;
            case 2:  // delete a run
                if (!s.empty()) s.erase(at % s.size(), 1 + rng() % 6);
                break;
            case 3:  // truncate
                // With `at` equal to the size, the text stays as it is; with 0 it becomes empty.
                s.resize(at);
                break;
            case 4: {  // repeat a run
                if (s.empty()) break;
                const size_t from = at % s.size();
                // substr stops at the end of the text, so a run that starts near the end is
                // shorter than 1 + rng() % 20.
                s.insert(at, s.substr(from, 1 + rng() % 20));
                break;
            }
            case 5:  // a very long line
                // Inserts up to 5000 nines or spaces at once, making a long line or a long number.
                s.insert(at, std::string(1 + rng() % 5000, rng() % 2 ? '9' : ' '));
                break;
            case 6:  // a digit changed
                if (!s.empty()) s[at % s.size()] = static_cast<char>('0' + rng() % 10);
                break;
            default:  // random bytes
                for (int k = 0; k < 4; ++k) s.insert(at, 1, static_cast<char>(rng()));
                break;
        }
    }
    return s;
}

// Checks curves 1 and 2, the indices in use. Control counts must lie in 0..kMaxPoints, every
// coordinate must be finite and the zoom positive. The data shape is checked only when a data file
// is loaded. A failed ASSERT leaves only this function, so the caller looks at HasFailure.
void expectSound(Bench& b) {
    const CurveSet& doc = b.doc();
    for (int c = 1; c <= 2; ++c) {
        ASSERT_GE(doc.ctrlCount[c], 0);
        ASSERT_LE(doc.ctrlCount[c], kMaxPoints);
        for (int i = 0; i < doc.ctrlCount[c]; ++i) {
            ASSERT_TRUE(std::isfinite(doc.ctrlX[i][c]) && std::isfinite(doc.ctrlY[i][c]));
        }
        for (int j = 0; j <= kSegments; ++j) {
            ASSERT_TRUE(std::isfinite(doc.curveX[j][c]) && std::isfinite(doc.curveY[j][c]));
        }
    }
    ASSERT_TRUE(std::isfinite(doc.zoom) && doc.zoom > 0);
    ASSERT_TRUE(std::isfinite(b.view().originX) && std::isfinite(b.view().originY));
    ASSERT_TRUE(std::isfinite(doc.worldXMin) && std::isfinite(doc.worldXMax) &&
                std::isfinite(doc.worldYMin) && std::isfinite(doc.worldYMax));
    const DataShape& s = b.d.dataShape();
    if (doc.dataLoaded == 1) {
        ASSERT_GE(s.shapeLast, 0);
        ASSERT_GE(s.shapeX.size(), static_cast<size_t>(s.shapeLast) + 1);
        for (int i = 0; i <= s.shapeLast; ++i)
            ASSERT_TRUE(std::isfinite(s.shapeX[i]) && std::isfinite(s.shapeY[i]));
    }
    for (const Primitive& p : b.canvas.items)
        ASSERT_TRUE(std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) &&
                    std::isfinite(p.y2));
}

// A single Bench serves all 2500 rounds, so each read starts from whatever earlier rounds left
// behind. The seeds are taken in turn, by round modulo their count.
template <class Read>
void runMutations(const std::vector<std::string>& seeds, const std::string& ext, unsigned seed,
                  Read read) {
    ScratchDir dir;
    const std::string path = dir.file("m." + ext);
    std::mt19937 rng(seed);
    Bench b;
    int accepted = 0;
    for (int round = 0; round < 2500; ++round) {
        const std::string text = mutate(seeds[round % seeds.size()], rng);
        std::filesystem::remove(path);  // a fresh file: rewriting one in place waits on the disk
        writeText(path, text);
        // A refused read must add exactly one message box and match this snapshot. An accepted
        // read must add none.
        const Snapshot before(b);
        const size_t boxes = b.ui.shown.size();
        const bool ok = read(b, path);
        if (ok) {
            ++accepted;
            EXPECT_EQ(b.ui.shown.size(), boxes);
        } else {
            EXPECT_EQ(b.ui.shown.size(), boxes + 1);
            before.expectSame(b);
        }
        expectSound(b);
        // Stops at the first failing round and prints that round's input. The fixed seed replays
        // the same sequence, so the failure can be reproduced.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << " input:\n" << text;
            return;
        }
    }
    // The mutations must leave some files readable, or the test checks only refusals.
    EXPECT_GT(accepted, 50);
}

TEST(ReaderMutation, ControlPointReader) {
    const std::vector<std::string> seeds = {
        "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  0\r\n 1  2.5  1\r\n 2  5 -1\r\n"
        " 2             2\r\n 0  0  2\r\n 1  5  2\r\n",
        "Controlpoints\r\n .5 \r\n 1 2\r\n 0 -10 5\r\n 1 4 20\r\n 2 1\r\n 0 50 -50\r\n",
        "Controlpoints\r\n 1 \r\n 2 0\r\n 1 4\r\n 3 1 1\r\n 2 2 2\r\n 1 3 1\r\n 0 4 4\r\n"};
    runMutations(seeds, "bez", 20261213u, [](Bench& b, const std::string& path) {
        std::string name = path;
        // The control point reader takes a named string rather than the const path.
        return readBezFile(b.d, name);
    });
}

TEST(ReaderMutation, DataReader) {
    const std::vector<std::string> seeds = {"0 0 0\r\n1 10 5\r\n2 4 1\r\n",
                                            "0 -100 0\r\n1 300 100\r\n2 0 50\r\n3 1 2\r\n",
                                            "1, 0.5, 0.25\n2, 0.75, 0.5\n3, 1E1, -2E0\n"};
    runMutations(seeds, "dat", 4242u,
                 [](Bench& b, const std::string& path) { return readDataFile(b.d, path); });
}

}  // namespace
}  // namespace talven::testing
