/*
 * Checks the number text functions against hand-worked expected strings: plain text of singles and
 * doubles, pattern formatting, reading the number a text begins with, half-even rounding with
 * 16-bit clamping, and the palette. Each table-driven test streams its input after a failed
 * expectation, so the failing case is named.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/number_text.h"
#include "platform/palette.h"

using namespace talven;

// A blank or minus comes before the digits, a leading zero before the point is dropped, and at
// most seven significant digits are kept. The E form is used once the fixed form needs more than
// seven digit places: 12345678 needs eight, so it becomes 1.234568E+07, while 1e-5 needs five and
// stays fixed.
TEST(PlainText, SinglesAsLabelsAndFilesShowThem) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, " 0"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {135.0f, " 135"},
        {-125.0f, "-125"},
        {1.0f / 3.0f, " .3333333"},
        {0.0038f, " .0038"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {1e8f, " 1E+08"},
        {1.234567e-5f, " 1.234567E-05"},
        {1e-8f, " 1E-08"},
        {0.003800005f, " 3.800005E-03"},  // fixed form would need 9 places
        {2.5f, " 2.5"},
        {-2.5f, "-2.5"},
        {100.0f, " 100"},
        {1e-5f, " .00001"},  // 5 places: still fixed
        {9999999.0f, " 9999999"},
        {-1e20f, "-1E+20"},
        {3.125e-8f, " 3.125E-08"},
        {0.1f, " .1"},
        {123.4567f, " 123.4567"},
        // Exact ties at the eighth digit round to an even seventh digit.
        {12345675.0f, " 1.234568E+07"},
        {12345665.0f, " 1.234566E+07"},
        {-5000000.5f, "-5000000"},
        {0.01f, " .01"},  // stored as 0.0099999997764..., rounds up into the next decade
        {9.999999f, " 9.999999"},
        {3.4028235e38f, " 3.402823E+38"},
        {1e-45f, " 1.401298E-45"},  // the smallest subnormal, 2^-149
        {-0.0f, " 0"},
    };
    // -5000000.5 is exact as a single, so its eighth digit is a tie and the seventh rounds to the
    // even 5000000.
    for (const auto& c : cases) EXPECT_EQ(plainText(c.value), c.text) << c.value;
}

// 1234567890123456 has sixteen integer places, more than fifteen, so it takes the E form with
// ...3456 rounded to ...346.
TEST(PlainText, DoublesUseFifteenDigits) {
    EXPECT_EQ(plainTextDouble(1.0 / 3.0), " .333333333333333");
    EXPECT_EQ(plainTextDouble(-0.25), "-.25");
    EXPECT_EQ(plainTextDouble(123456789012345.0), " 123456789012345");
    EXPECT_EQ(plainTextDouble(1234567890123456.0), " 1.23456789012346E+15");
}

// Expected texts use the minimum integer digits from the first 0 before the point, keep each 0
// after it and show each # only when nonzero. A percent sign scales first: 0.005 under ###0%
// becomes 0.5, which rounds away from zero to 1%.
TEST(FormatPattern, DigitPlaceholdersRoundHalfAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        std::string text;
    } cases[] = {
        {12.3456, "###0.0##", "12.346"},
        {12.0, "###0.0##", "12.0"},
        {-3.14159, "###0.0##", "-3.142"},
        {0.0, "###0.0##", "0.0"},
        {0.0625, "###0.0##", "0.063"},  // exact half rounds away from zero
        {-0.0625, "###0.0##", "-0.063"},
        {0.0004, "###0.0##", "0.0"},
        {-0.0004, "###0.0##", "0.0"},  // a value that rounds to zero has no sign
        {0.5, "#####.0######", ".5"},
        {3.0, "#####.0######", "3.0"},
        {0.3, "###0%", "30%"},
        {0.005, "###0%", "1%"},
        {0.0, "##", ""},
        {7.0, "##", "7"},
        {2.5, "###", "3"},
        {123456.0, "###", "123456"},  // more digits than placeholders are all shown
        {-8.0, "####", "-8"},
        {0.0, "####0", "0"},
        {1.25, "####0.0######", "1.25"},
        {0.5, "###.######", ".5"},
        {3.0, "###.######", "3."},
        {1e-7, "#0.##########", "0.0000001"},
        {12.3456789, " #00000.00000 ", " 00012.34568 "},
        {-0.000004, " #00000.00000 ", " 00000.00000 "},
        {1016.8874, "###0.0##", "1016.887"},
        {15.0, "###0.0", "15.0"},
        {99.96, "###0.0", "100.0"},  // carry into a new integer digit
        // 2.675 is stored as 2.67499999999999982..., which has the 15 digits 2.67500000000000:
        // the pattern rounds those digits, so the half goes up.
        {2.675, "0.00", "2.68"},
        {0.00005, "0.0000", "0.0001"},
        {0.0000499999, "0.0000", "0.0000"},
        {999999.95, "###0.0", "1000000.0"},
        {1.5e300, "0", "15" + std::string(299, '0')},
        {1e308, "0%", "0%"},  // 100 times the value is beyond the double range
    };
    // 12.3456789 under " #00000.00000 " pads to five integer digits and rounds at the fifth
    // fraction digit to 00012.34568, and its outer blanks are kept as literals.
    for (const auto& c : cases)
        EXPECT_EQ(formatPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(FormatPattern, NonFiniteValuesNeverShow) {
    EXPECT_EQ(formatPattern(std::numeric_limits<double>::infinity(), "###0.0##"), "0.0");
    EXPECT_EQ(formatPattern(std::nan(""), "###0.0##"), "0.0");
}

// Leading blanks are skipped and reading stops where the number can no longer continue, so 12abc
// reads 12 and 1,5 reads 1. d also marks an exponent, as in 1d2, while a bare 1e+ keeps only 1.
TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},     {"1e3", 1000}, {"-.5x", -0.5}, {"-", 0},   {"", 0},    {" 135", 135},
        {"  -2.5 ", -2.5}, {"abc", 0},    {".", 0},       {"1e", 1},  {"1e+", 1}, {"2.5E-1", 0.25},
        {"+7", 7},         {"1d2", 100},  {"12.", 12},    {"1,5", 1}, {"- 3", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

// The flag is cleared again by the next read that fits, so one flag serves several calls.
TEST(LeadingNumber, OverflowGivesZeroAndSaysSo) {
    bool overflow = false;
    EXPECT_EQ(leadingNumber("1e999", &overflow), 0);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(leadingNumber("12", &overflow), 12);
    EXPECT_FALSE(overflow);
}

// Only exact halves go to the even neighbour, so 2.5001 gives 3. -32768.4 rounds to -32768, which
// fits, and so resets the flag that 40000 set.
TEST(Rounding, HalvesGoToEven) {
    struct Case {
        double value, rounded;
    } cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4}, {0.5, 0},
                 {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {7, 7}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    bool overflow = false;
    EXPECT_EQ(toInt16(40000, &overflow), 32767);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(toInt16(-32768.4, &overflow), -32768);
    EXPECT_FALSE(overflow);
}

TEST(Palette, SixteenFixedColours) {
    EXPECT_EQ(paletteColor(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(paletteColor(3), (Rgb{0, 128, 128}));
    EXPECT_EQ(paletteColor(7), (Rgb{192, 192, 192}));
    EXPECT_EQ(paletteColor(9), (Rgb{0, 0, 255}));
    EXPECT_EQ(paletteColor(12), (Rgb{255, 0, 0}));
    EXPECT_EQ(paletteColor(15), (Rgb{255, 255, 255}));
}
