// The fast number text against the first formatter, kept in reference_number_text.h: plain text
// of singles and doubles and pattern formatting must agree byte for byte on boundary values
// (ties at every digit place, values that round up to the next power of ten, powers of ten and
// their neighbours, subnormals, the largest and smallest singles and doubles, signed zeros,
// infinities and NaN) and on random values of every magnitude.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/reference_number_text.h"

namespace {

namespace ref = talven::reference;

// The patterns the program formats with, those of the hand-worked tests, and odd ones.
const std::vector<std::string> kPatterns = {"###",
                                            "####",
                                            "#######0.0#######",
                                            "#####.0######",
                                            "####.0######",
                                            "####0.0####",
                                            "###0.0##",
                                            "###0.0####",
                                            "#00000.00000",
                                            "######0.0######",
                                            "##",
                                            "####0",
                                            "####0.0######",
                                            "###.######",
                                            "#0.##########",
                                            " #00000.00000 ",
                                            "###0%",
                                            "###0.0",
                                            "",
                                            "0",
                                            "#",
                                            ".",
                                            "%",
                                            "0.00%",
                                            "#,##0.00",
                                            "abc",
                                            "(#0.0)",
                                            "0.0.0",
                                            "0.000000000000000000000000",
                                            "$ #0.00 USD",
                                            "00000000000000000000.##",
                                            "0.00000000000000000",
                                            "#.##################",
                                            "#.0000000000000000#"};

// Compares and keeps the first mismatches for the failure message.
class Comparer {
  public:
    ~Comparer() { std::cout << "[ compared ] " << compared_ << " number texts\n"; }

    void plain(double v) {
        if (std::isnan(v) || std::fabs(v) <= std::numeric_limits<float>::max() || std::isinf(v)) {
            const auto f = static_cast<float>(v);
            check(talven::plainText(f), ref::plainText(f), "plainText", f, "");
        }
        check(talven::plainTextDouble(v), ref::plainTextDouble(v), "plainTextDouble", v, "");
    }

    void pattern(double v, const std::string& p) {
        if (p.find('%') != std::string::npos && std::isfinite(v) && !std::isfinite(v * 100)) {
            // Scaling overflows: the first formatter read past its digit buffer here; the
            // fast one shows the value as zero.
            check(talven::formatPattern(v, p), talven::formatPattern(0, p), "overflow", v, p);
            return;
        }
        check(talven::formatPattern(v, p), ref::formatPattern(v, p), "formatPattern", v, p);
    }

    void all(double v) {
        plain(v);
        for (const auto& p : kPatterns) pattern(v, p);
    }

    void some(double v, size_t i) {
        plain(v);
        pattern(v, kPatterns[i % kPatterns.size()]);
        pattern(v, kPatterns[(i * 7 + 3) % 10]);  // and one of the program's own
    }

  private:
    void check(const std::string& got, const std::string& want, const char* what, double v,
               const std::string& p) {
        ++compared_;
        if (got == want) return;
        if (++mismatches_ <= 20) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
            ADD_FAILURE() << what << "(" << buf << ", \"" << p << "\"): \"" << got
                          << "\", reference \"" << want << "\"";
        }
    }

    long long compared_ = 0;
    int mismatches_ = 0;
};

// v and its neighbours, up to k steps each way, as doubles and as singles.
void withNeighbours(Comparer& c, double v, int k, bool allPatterns, size_t& i) {
    auto take = [&](double x) { allPatterns ? c.all(x) : c.some(x, i++); };
    take(v);
    double up = v, down = v;
    for (int s = 0; s < k; ++s) {
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
        take(up);
        take(down);
    }
    if (std::fabs(v) <= std::numeric_limits<float>::max()) {
        float fu = static_cast<float>(v), fd = fu;
        for (int s = 0; s < k; ++s) {
            fu = std::nextafter(fu, HUGE_VALF);
            fd = std::nextafter(fd, -HUGE_VALF);
            take(fu);
            take(fd);
        }
    }
}

TEST(NumberTextAgainstReference, ExtremesAndSpecialValues) {
    Comparer c;
    size_t i = 0;
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    const double specials[] = {0.0,
                               -0.0,
                               D::infinity(),
                               -D::infinity(),
                               D::quiet_NaN(),
                               -D::quiet_NaN(),
                               D::max(),
                               D::min(),
                               D::denorm_min(),
                               F::max(),
                               F::min(),
                               F::denorm_min(),
                               static_cast<double>(F::max()) * 1.5,
                               1.0,
                               0.5,
                               3.4028235e38,
                               1.17549435e-38,
                               1e-45,
                               32767,
                               -32768,
                               65536};
    for (double v : specials) {
        withNeighbours(c, v, 3, true, i);
        withNeighbours(c, -v, 3, true, i);
    }
    // Subnormal singles and doubles: the smallest ones, and random ones.
    std::mt19937_64 rng(1);
    for (uint32_t b = 1; b < 2000; ++b) c.some(std::bit_cast<float>(b), i++);
    for (uint64_t b = 1; b < 2000; ++b) c.some(std::bit_cast<double>(b), i++);
    for (int n = 0; n < 20000; ++n) {
        c.some(std::bit_cast<float>(static_cast<uint32_t>(rng() & 0x807fffffu)), i++);
        c.some(std::bit_cast<double>(rng() & 0x800fffffffffffffull), i++);
    }
}

TEST(NumberTextAgainstReference, PowersOfTenAndTiesAtEveryDigitPlace) {
    Comparer c;
    size_t i = 0;
    char text[64];
    // Powers of ten over the whole double range and their neighbours.
    for (int k = -324; k <= 308; ++k) {
        std::snprintf(text, sizeof text, "1e%d", k);
        withNeighbours(c, std::strtod(text, nullptr), 3, k >= -46 && k <= 39, i);
    }
    // Ties at every digit place and their near misses: 5, 15, ..., 9.9999995, 99.999995,
    // 1.2345675 ... with 1 to 17 digits, scaled by every power of ten in and beyond the
    // range the program shows.
    std::vector<std::string> mantissas;
    for (int n = 1; n <= 17; ++n) {
        mantissas.push_back(std::string(n - 1, '9') + "5");
        mantissas.push_back("1" + std::string(n - 1, '0') + "5");
        mantissas.push_back(std::string("12345678901234567").substr(0, n - 1) + "5");
        mantissas.push_back(std::string(n - 1, '4') + "5");
        mantissas.push_back(std::string(n - 1, '9') + "4");
        mantissas.push_back("2" + std::string(n, '0'));
    }
    for (const auto& m : mantissas) {
        for (int k = -40; k <= 40; ++k) {
            std::snprintf(text, sizeof text, "%se%d", m.c_str(), k);
            const double v = std::strtod(text, nullptr);
            withNeighbours(c, v, 2, k >= -10 && k <= 6, i);
            withNeighbours(c, -v, 1, false, i);
        }
    }
    // Halves at each decimal place of the patterns: n + 5 x 10^-(f + 1).
    for (double n : {0.0, 1.0, 2.0, 9.0, 99.0, 12345.0, 999999.0, 9999999.0}) {
        for (int f = 0; f <= 17; ++f) {
            std::snprintf(text, sizeof text, "%.0f.%s5", n, std::string(f, '0').c_str());
            withNeighbours(c, std::strtod(text, nullptr), 2, true, i);
            std::snprintf(text, sizeof text, "%.0f.%s5", n, std::string(f, '9').c_str());
            withNeighbours(c, std::strtod(text, nullptr), 2, true, i);
        }
    }
    // Whole numbers, and powers of two with their neighbours.
    for (int n = -20000; n <= 20000; ++n) c.some(n, i++);
    for (int k = -1074; k <= 1023; ++k) withNeighbours(c, std::ldexp(1.0, k), 2, false, i);
}

TEST(NumberTextAgainstReference, RandomValuesOfEveryMagnitude) {
    Comparer c;
    size_t i = 0;
    std::mt19937_64 rng(20261213);
    // Every bit pattern is a candidate: all exponents, NaNs and infinities included.
    for (int n = 0; n < 50000; ++n) {
        c.some(std::bit_cast<double>(rng()), i++);
        c.some(std::bit_cast<float>(static_cast<uint32_t>(rng())), i++);
    }
    // Magnitudes the program's labels and files hold, as doubles and as singles.
    std::uniform_real_distribution<double> exponent(-14, 16), unit(-1000, 1000);
    for (int n = 0; n < 50000; ++n) {
        const double v = std::pow(10.0, exponent(rng)) * ((rng() & 1) ? 1 : -1);
        c.some(v, i++);
        c.some(static_cast<float>(v), i++);
        c.some(static_cast<float>(unit(rng)), i++);
    }
    // Short decimals (n / 10^d): the values typed by users, where the 15-digit rounding and the
    // pattern's rounding meet at a tie.
    std::uniform_int_distribution<int64_t> whole(-100000000, 100000000);
    for (int n = 0; n < 40000; ++n) {
        const int d = static_cast<int>(rng() % 10);
        c.some(static_cast<double>(whole(rng)) / std::pow(10.0, d), i++);
    }
}

}  // namespace
