#include "platform/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace talven {

namespace {

// The decimal digits of |value| rounded to a number of significant digits, half to even on the
// exact binary value (as printf's "%.*e" rounds), trailing zeros removed: value is
// 0.d[0]d[1]...d[count-1] x 10^(exponent + 1), d[0] not zero.
struct Digits {
    char d[32];  // room to copy 16 characters from any of the first 16 digits
    int count = 0;
    int exponent = 0;
};

// base^0 .. base^(N-1), exact in 64 bits for the sizes used (10^19, 5^27).
template <size_t N>
constexpr std::array<uint64_t, N> powersOf(uint64_t base) {
    std::array<uint64_t, N> r{};
    uint64_t v = 1;
    for (size_t i = 0; i < N; ++i, v *= base) r[i] = v;
    return r;
}
constexpr auto kPow10 = powersOf<20>(10);
constexpr auto kPow5 = powersOf<28>(5);

// Writes the `count` lowest decimal digits of n, two at a time.
void writeDigits(uint32_t n, char* out, int count) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int i = count;
    while (i >= 2) {
        const uint32_t pair = n % 100;
        n /= 100;
        i -= 2;
        out[i] = kPairs[2 * pair];
        out[i + 1] = kPairs[2 * pair + 1];
    }
    if (i == 1) out[0] = static_cast<char>('0' + n % 10);
}

// Writes the `count` lowest decimal digits of n (count <= 20).
void writeFixed(uint64_t n, char* out, int count) {
    while (count > 8) {
        const uint64_t upper = n / 100000000;
        writeDigits(static_cast<uint32_t>(n - upper * 100000000), out + count - 8, 8);
        n = upper;
        count -= 8;
    }
    writeDigits(static_cast<uint32_t>(n), out, count);
}

// The eight decimal digits of n < 10^8 as the bytes of a word, the first digit in the lowest
// byte, each byte 0..9 (not yet a character). Splits n into two halves of four digits, each
// half into two pairs, each pair into two digits, all lanes at once: the divisions by 100 and
// by 10 are multiplications by 10486 / 2^20 and 103 / 2^10, exact for the lanes' ranges.
[[gnu::always_inline]] inline uint64_t eightDigits(uint32_t n) {
    const uint64_t merged = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
    const uint64_t hundreds = ((merged * 10486) >> 20) & ((uint64_t{0x7f} << 32) | 0x7f);
    const uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
    uint64_t tens = (pairs * 103) >> 10;
    tens &= (uint64_t{0xf} << 48) | (uint64_t{0xf} << 32) | (uint64_t{0xf} << 16) | 0xf;
    return tens + ((pairs - 10 * tens) << 8);
}

// The digits of eightDigits as characters, stored at out (eight bytes written).
[[gnu::always_inline]] inline void storeDigits(uint64_t digits, char* out) {
    static_assert(std::endian::native == std::endian::little, "the first digit is the lowest byte");
    digits |= 0x3030303030303030u;
    std::memcpy(out, &digits, 8);
}

// The number of significant digits left in a word of eightDigits once its trailing zeros (its
// highest zero bytes) are dropped; 0 for a zero word.
int digitsWithoutTrailingZeros(uint64_t digits) {
    return digits == 0 ? 0 : 8 - std::countl_zero(digits) / 8;
}

// 10^k for k = -30 .. 21 as doubles (those below 1 rounded): the guess they give for the
// decimal exponent is checked on the exact product.
constexpr double kPow10DoubleTable[52] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,
    1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21};
constexpr const double* kPow10Double = kPow10DoubleTable + 30;

void stripTrailingZeros(Digits& r) {
    while (r.count > 1 && r.d[r.count - 1] == '0') --r.count;
}

// Any finite magnitude: std::to_chars with a precision rounds exactly as printf does.
void digitsByToChars(double a, int precision, Digits& r) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
    const char* p = buf;
    r.count = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') r.d[r.count++] = *p;
    // p at 'e': sign and at least two exponent digits follow.
    const bool negExp = p[1] == '-';
    int e = 0;
    for (const char* q = p + 2; q < res.ptr; ++q) e = e * 10 + (*q - '0');
    r.exponent = negExp ? -e : e;
    stripTrailingZeros(r);
}

// The first `precision` digits of |value| as a whole number n of exactly that many digits, and
// the decimal exponent of the first. |value| = m x 2^q with a 53-bit m. Scaled by 10^p (0 <= p <=
// 27) it is m x 5^p x 2^(q + p), an exact product of at most 116 bits shifted right: its integer
// part holds the first `precision` digits and the bits shifted out decide the rounding exactly.
// Covers the magnitudes the program's files and labels hold (10^-12 up to 10^15 for 15 digits,
// 10^-20 up to 10^7 for 7); returns false for the rest.
bool scaledDigits(double a, int precision, uint64_t& n, int& exponent) {
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0 || biased >= 0x7ff) return false;  // zero, subnormal, infinite
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int q = biased - 1075;
    const int b = biased - 1023;  // 2^b <= a < 2^(b+1)
    // floor(b log10 2): the decimal exponent of a or one less.
    int e = (b * 78913) >> 18;
    if (e >= -31 && e < 21 && a >= kPow10Double[e + 1]) ++e;
    const uint64_t low = kPow10[precision - 1], high = kPow10[precision];
    using u128 = unsigned __int128;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = precision - 1 - e;
        const int s = -(q + p);
        if (p < 0 || p > 27 || s < 1 || s > 126) return false;
        const u128 x = static_cast<u128>(m) * kPow5[p];
        const u128 n128 = x >> s;
        if (n128 >= high) {
            ++e;
            continue;
        }
        n = static_cast<uint64_t>(n128);
        if (n < low) {
            --e;
            continue;
        }
        // The s bits shifted out, moved to the top: above 2^127 past the half, 2^127 at it.
        const u128 rest = x << (128 - s);
        const u128 half = static_cast<u128>(1) << 127;
        // Half to even, without a jump: the rounding goes either way about as often.
        n += static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & n & 1);
        if (n == high) {
            n = low;
            ++e;
        }
        exponent = e;
        return true;
    }
    return false;
}

// The digits of n, a whole number of exactly 7 digits, into r, trailing zeros dropped. The word
// of n's eight digits starts with a zero: shifted out, the seven digits are bytes 0 to 6.
void sevenDigits(uint64_t n, Digits& r) {
    const uint64_t w = eightDigits(static_cast<uint32_t>(n)) >> 8;
    storeDigits(w, r.d);
    r.count = digitsWithoutTrailingZeros(w);
}

// The same for exactly 15 digits: seven from n / 10^8, eight from the rest.
void fifteenDigits(uint64_t n, Digits& r) {
    const uint64_t upper = n / 100000000;
    const uint64_t high = eightDigits(static_cast<uint32_t>(upper)) >> 8;
    const uint64_t low = eightDigits(static_cast<uint32_t>(n - upper * 100000000));
    storeDigits(high, r.d);
    storeDigits(low, r.d + 7);
    r.count = low != 0 ? 7 + digitsWithoutTrailingZeros(low) : digitsWithoutTrailingZeros(high);
}

bool digitsByProduct(double a, int precision, Digits& r) {
    uint64_t n = 0;
    if (!scaledDigits(a, precision, n, r.exponent)) return false;
    if (precision == 15) {
        fifteenDigits(n, r);
    } else if (precision == 7) {
        sevenDigits(n, r);
    } else {
        writeFixed(n, r.d, precision);  // exactly `precision` digits
        r.count = precision;
        stripTrailingZeros(r);
    }
    return true;
}

// n / 10^j for n below 2^53 and j = 0..14, without a division instruction or a jump on j: the
// double quotient has a relative error of a few 1e-16, so for a quotient below 10^15 it is off
// by at most one, which the exact check repairs.
uint64_t dividePow10(uint64_t n, int j) {
    static constexpr double kInverse[15] = {1,    1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                            1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
    const uint64_t p = kPow10[j];
    // Through signed integers, which x86-64 converts in one instruction each (the unsigned
    // conversions add a test and a second path); n and q are far below 2^63.
    uint64_t q = static_cast<uint64_t>(
        static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(n)) * kInverse[j]));
    if (q * p > n) {
        --q;
    } else if (n - q * p >= p) {
        ++q;
    }
    return q;
}

// The seven digits of a single (|value| = m x 2^q, 24-bit m) as scaledDigits finds them, in
// 64 bits: m x 5^p stays below 2^64 for p <= 17, that is for 10^-11 <= |value| < 10^7.
bool singleDigits(float a, Digits& r) {
    const uint32_t bits = std::bit_cast<uint32_t>(a);
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0 || biased >= 0xff) return false;  // zero, subnormal, infinite
    const uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int q = biased - 150;
    const int b = biased - 127;
    int e = (b * 78913) >> 18;
    if (e >= -31 && e < 21 && a >= kPow10Double[e + 1]) ++e;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = 6 - e;
        const int s = -(q + p);
        if (p < 0 || p > 17 || s < 1 || s > 63) return false;
        const uint64_t x = m * kPow5[p];
        uint64_t n = x >> s;
        if (n >= 10000000) {
            ++e;
            continue;
        }
        if (n < 1000000) {
            --e;
            continue;
        }
        // The s bits shifted out, moved to the top: above 2^63 past the half, 2^63 at it.
        const uint64_t rest = x << (64 - s);
        const uint64_t half = uint64_t{1} << 63;
        // Half to even, without a jump: the rounding goes either way about as often.
        n += static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & n & 1);
        if (n == 10000000) {
            n = 1000000;
            ++e;
        }
        sevenDigits(n, r);
        r.exponent = e;
        return true;
    }
    return false;
}

// Callers pass finite values other than zero; seven digits are asked for singles only.
void significantDigits(double value, int precision, Digits& r) {
    const double a = std::fabs(value);
    if (precision == 7 && singleDigits(static_cast<float>(a), r)) return;
    if (!digitsByProduct(a, precision, r)) digitsByToChars(a, precision, r);
}

// Appends to a fixed buffer that the caller has sized for the longest text plus 16 characters.
struct Out {
    char* p;
    void put(char c) { *p++ = c; }
    // At most 16 characters, from a source with 16 readable ones: 16 are copied, a size the
    // compiler turns into two moves with no loop and no call, and the pointer moves on by n; the
    // extra characters are overwritten by what follows or lie past the text's end.
    void put(const char* s, int n) {
        std::memcpy(p, s, 16);
        p += n;
    }
    // At most 16 '0' characters, written the same way.
    void zeros(int n) {
        std::memset(p, '0', 16);
        p += n;
    }
};

// The short texts fit the string's own buffer (15 characters): filling and copying it whole,
// with a size known to the compiler, is cheaper than a call to memcpy or memset.
constexpr size_t kShort = 15;

// The n <= kShort characters at buf (which holds at least kShort readable characters) as a
// string. The one named string is returned, so it is built in the caller's place.
std::string shortString(const char* buf, std::ptrdiff_t n) {
    std::string s(kShort, '\0');
    std::memcpy(s.data(), buf, kShort);
    s.resize(static_cast<size_t>(n));
    return s;
}

// The n characters at buf (which holds at least kShort readable characters) as a string. Both
// paths return a temporary, built in the caller's place: a named string returned on one path
// only would be built aside and moved, a call to memcpy.
std::string textOf(const char* buf, std::ptrdiff_t n) {
    if (n > static_cast<std::ptrdiff_t>(kShort)) return std::string(buf, static_cast<size_t>(n));
    return shortString(buf, n);
}

// A string of n '0' characters.
std::string zeroString(size_t n) {
    std::string s(std::max(n, kShort), '0');
    s.resize(n);
    return s;
}

std::string plainTextDigits(double value, int maxDigits) {
    if (value == 0 || std::isnan(value)) return " 0";
    const char sign = value < 0 ? '-' : ' ';
    if (std::isinf(value)) return std::string(1, sign) + "Inf";
    Digits dg;
    significantDigits(value, maxDigits, dg);
    const int s = dg.count, e = dg.exponent;
    // Digit places the fixed form would need.
    const int places = e >= 0 ? std::max(e + 1, s) : (-e - 1) + s;
    // Sign, 15 digit places and the point; or sign, 15 digits, point, E+308; and 16 to spare.
    char buf[48];
    Out o{buf};
    o.put(sign);
    if (places <= maxDigits) {
        if (e >= 0) {
            if (s <= e + 1) {
                o.put(dg.d, s);
                o.zeros(e + 1 - s);
            } else {
                o.put(dg.d, e + 1);
                o.put('.');
                o.put(dg.d + e + 1, s - e - 1);
            }
        } else {
            o.put('.');
            o.zeros(-e - 1);
            o.put(dg.d, s);
        }
    } else {
        o.put(dg.d[0]);
        if (s > 1) {
            o.put('.');
            o.put(dg.d + 1, s - 1);
        }
        o.put('E');
        o.put(e < 0 ? '-' : '+');
        const int ae = std::abs(e);
        if (ae >= 100) o.put(static_cast<char>('0' + ae / 100));
        o.put(static_cast<char>('0' + ae / 10 % 10));
        o.put(static_cast<char>('0' + ae % 10));
    }
    return textOf(buf, o.p - buf);
}

}  // namespace

std::string plainText(float value) {
    return plainTextDigits(value, 7);
}

std::string plainTextDouble(double value) {
    return plainTextDigits(value, 15);
}

namespace {

// What formatPattern reads from a pattern: the literal prefix and suffix around the digit
// section (from the first to the last "0", "#" or "."), whether it has a point and a percent
// sign, the integer digits always shown and the most and fewest decimals. Characters inside the
// digit section other than "0", "#" and "." are not shown.
struct PatternShape {
    size_t prefixEnd = 0, suffixBegin = 0;
    bool percent = false, hasDot = false;
    int intMin = 0, fracMax = 0, fracMin = 0;
};

PatternShape parsePattern(std::string_view pattern) {
    PatternShape r;
    r.percent = pattern.find('%') != std::string_view::npos;
    const size_t first = pattern.find_first_of("0#.");
    const size_t last = pattern.find_last_of("0#.");
    std::string_view section;
    if (first == std::string_view::npos) {
        r.prefixEnd = r.suffixBegin = pattern.size();
    } else {
        r.prefixEnd = first;
        r.suffixBegin = last + 1;
        section = pattern.substr(first, last - first + 1);
    }
    const size_t dot = section.find('.');
    r.hasDot = dot != std::string_view::npos;
    const std::string_view intPat = section.substr(0, dot);
    const std::string_view fracPat = r.hasDot ? section.substr(dot + 1) : std::string_view();
    const size_t z = intPat.find('0');
    if (z != std::string_view::npos) {
        for (size_t i = z; i < intPat.size(); ++i)
            if (intPat[i] == '0' || intPat[i] == '#') ++r.intMin;
    }
    for (char c : fracPat) {
        if (c == '0' || c == '#') {
            ++r.fracMax;
            if (c == '0') r.fracMin = r.fracMax;
        }
    }
    return r;
}

// A file writer formats thousands of numbers with one pattern or two in turn (x and y of the
// grid files): the last four short patterns read are kept per thread.
const PatternShape& patternShape(std::string_view pattern, PatternShape& scratch) {
    struct Cached {
        char text[32];
        size_t size = 0;
        bool valid = false;
        PatternShape shape;
    };
    thread_local Cached cached[4];
    thread_local unsigned next = 0;
    for (const Cached& c : cached)
        if (c.valid && c.size == pattern.size() &&
            std::memcmp(c.text, pattern.data(), pattern.size()) == 0)
            return c.shape;
    if (pattern.size() > sizeof cached[0].text) {
        scratch = parsePattern(pattern);
        return scratch;
    }
    Cached& c = cached[next++ % 4];
    c.shape = parsePattern(pattern);
    std::memcpy(c.text, pattern.data(), pattern.size());
    c.size = pattern.size();
    c.valid = true;
    return c.shape;
}

}  // namespace

std::string formatPattern(double value, std::string_view pattern) {
    PatternShape scratch;
    const PatternShape& shape = patternShape(pattern, scratch);
    if (shape.percent) value *= 100;
    // Nothing infinite is shown, also when the percent scaling overflows.
    if (!std::isfinite(value)) value = 0;
    const std::string_view prefix = pattern.substr(0, shape.prefixEnd);
    const std::string_view suffix = pattern.substr(shape.suffixBegin);
    const int intMin = shape.intMin, fracMax = shape.fracMax, fracMin = shape.fracMin;
    const bool negative = value < 0;

    // Usual case, in whole numbers: the value's 15 digits n x 10^(e - 14), rounded half away
    // from zero at fracMax decimals, k = value x 10^fracMax below 10^19.
    uint64_t n = 0;
    int e = 0;
    if (fracMax <= 18 && (value == 0 || scaledDigits(std::fabs(value), 15, n, e)) &&
        e - 14 + fracMax <= 4) {
        const int d = e - 14 + fracMax;  // k = n x 10^d
        uint64_t k = 0;
        if (value == 0 || d < -15) {
            k = 0;  // the first digit lies beyond the one that decides the rounding
        } else if (d >= 0) {
            k = n * kPow10[d];
        } else {
            const uint64_t upToRound = dividePow10(n, -d - 1);  // ends in the deciding digit
            k = upToRound / 10;
            k += upToRound - k * 10 >= 5 ? 1 : 0;  // half away from zero
        }
        // k's digits, at least fracMax + 1 of them: the integer digits, then fracMax decimals.
        // k's number of digits from its bit width: t is floor(log10 2^(bits - 1)) or one less.
        const int t = (std::bit_width(k | 1) * 1233) >> 12;
        const int width = std::max(fracMax + 1, t + (k >= kPow10[t] ? 1 : 0));
        // k as 24 digits, leading zeros included, in three words of eight; the last `width` of
        // them are used. 24 more bytes let the copies below move 24 characters from any digit.
        char twenty[48];
        const uint64_t upper = k / 100000000;
        // k is below 10^16 but for the largest values and the longest fractions.
        const uint64_t w0 =
            upper < 100000000 ? 0 : eightDigits(static_cast<uint32_t>(upper / 100000000));
        const uint64_t w1 = eightDigits(static_cast<uint32_t>(upper % 100000000));
        const uint64_t w2 = eightDigits(static_cast<uint32_t>(k - upper * 100000000));
        storeDigits(w0, twenty);
        storeDigits(w1, twenty + 8);
        storeDigits(w2, twenty + 16);
        // The zeros k ends in, from the highest zero bytes of the words (the last digit is the
        // highest byte of w2).
        const int trailingZeros = w2 != 0   ? std::countl_zero(w2) / 8
                                  : w1 != 0 ? 8 + std::countl_zero(w1) / 8
                                            : 16 + std::countl_zero(w0) / 8;
        const char* all = twenty + 24 - width;
        const char* intText = all;
        int intLen = width - fracMax;
        if (*intText == '0') {  // below 1: no integer digit
            ++intText;
            --intLen;
        }
        const char* fracText = all + width - fracMax;
        // Trailing zeros of the decimals dropped down to fracMin decimals.
        const int fracLen = std::max(fracMin, fracMax - std::min(trailingZeros, fracMax));
        const bool sign = negative && k != 0;
        const int zeros = std::max(intMin - intLen, 0);
        const size_t size = (sign ? 1 : 0) + prefix.size() + static_cast<size_t>(zeros + intLen) +
                            (shape.hasDot ? 1 : 0) + static_cast<size_t>(fracLen) + suffix.size();
        if (prefix.size() + suffix.size() + static_cast<size_t>(zeros) <= 32) {
            // The usual short pattern: the text is put together in a buffer on the stack. The
            // digits (at most 20 integer ones, at most 18 decimals) and the zeros are moved 24 at
            // a time, sizes the compiler copies without a loop or a call; what lands past a
            // piece's end is overwritten by the next piece or lies past the text's end. At most
            // 1 + 32 + 20 + 1 + 18 characters, and 24 to spare.
            char buf[128];
            char* o = buf;
            *o = '-';  // kept only for a sign: a jump on it would be mispredicted half the time
            o += sign ? 1 : 0;
            for (char c : prefix) *o++ = c;
            std::memset(o, '0', 24);
            if (zeros > 24) std::memset(o + 24, '0', 8);
            o += zeros;
            std::memcpy(o, intText, 24);
            o += intLen;
            if (shape.hasDot) *o++ = '.';
            std::memcpy(o, fracText, 24);
            o += fracLen;
            for (char c : suffix) *o++ = c;
            return textOf(buf, o - buf);
        }
        std::string out = zeroString(size);
        char* o = out.data();
        if (sign) *o++ = '-';
        for (char c : prefix) *o++ = c;
        o += zeros;  // already '0'
        for (int i = 0; i < intLen; ++i) *o++ = intText[i];
        if (shape.hasDot) *o++ = '.';
        for (int i = 0; i < fracLen; ++i) *o++ = fracText[i];
        for (char c : suffix) *o++ = c;
        return out;
    }

    // Any other value or pattern, on the digits as text: the value's 15 significant digits, rounded
    // half away from zero at fracMax decimals: the digit after the last one kept decides. Kept are
    // the integer digits (a single 0 below 1) and fracMax decimals.
    Digits dg;
    int intCount = 1;
    if (value != 0) {
        significantDigits(value, 15, dg);
        intCount = std::max(dg.exponent + 1, 1);
    }
    const size_t keptSize = static_cast<size_t>(intCount) + 1 + static_cast<size_t>(fracMax);
    char small[160];
    std::string large;
    char* kept = small;
    if (keptSize > sizeof small) {
        large.resize(keptSize);
        kept = large.data();
    }
    // kept[0] is room for a carry out of the first digit.
    char* digits = kept + 1;
    const int keptCount = intCount + fracMax;
    if (value == 0) {
        std::memset(digits, '0', static_cast<size_t>(keptCount));
    } else {
        // Digit i of dg has the place value 10^(exponent - i), kept digit k 10^(intCount - 1 - k):
        // kept digit k is dg digit k + shift.
        const int shift = dg.exponent - (intCount - 1);
        for (int k = 0; k < keptCount; ++k) {
            const int i = k + shift;
            digits[k] = i >= 0 && i < dg.count ? dg.d[i] : '0';
        }
        const int ri = keptCount + shift;
        const char roundDigit = ri >= 0 && ri < dg.count ? dg.d[ri] : '0';
        if (roundDigit >= '5') {
            int k = keptCount - 1;
            for (; k >= 0 && digits[k] == '9'; --k) digits[k] = '0';
            if (k >= 0) {
                ++digits[k];
            } else {
                kept[0] = '1';
                digits = kept;
                ++intCount;
            }
        }
    }
    // Integer digits without leading zeros; none at all for zero.
    const char* intBegin = digits;
    const char* intEnd = digits + intCount;
    while (intBegin < intEnd && *intBegin == '0') ++intBegin;
    const char* fracBegin = intEnd;
    const char* fracEnd = intEnd + fracMax;
    bool isZero = intBegin == intEnd;
    for (const char* c = fracBegin; isZero && c < fracEnd; ++c)
        if (*c != '0') isZero = false;
    while (fracEnd - fracBegin > fracMin && fracEnd[-1] == '0') --fracEnd;
    const int intLen = static_cast<int>(intEnd - intBegin);

    const bool sign = negative && !isZero;
    const int zeros = std::max(intMin - intLen, 0);
    const size_t size = (sign ? 1 : 0) + prefix.size() + static_cast<size_t>(zeros + intLen) +
                        (shape.hasDot ? 1 : 0) + static_cast<size_t>(fracEnd - fracBegin) +
                        suffix.size();
    std::string out(size, '0');
    char* o = out.data();
    auto copy = [&o](const char* b, const char* e) {
        while (b < e) *o++ = *b++;
    };
    if (sign) *o++ = '-';
    copy(prefix.data(), prefix.data() + prefix.size());
    o += zeros;  // already '0'
    copy(intBegin, intEnd);
    // The point is part of the pattern: it shows even when no fraction digit follows it
    // ("###.##" formats 3 as "3.").
    if (shape.hasDot) *o++ = '.';
    copy(fracBegin, fracEnd);
    copy(suffix.data(), suffix.data() + suffix.size());
    return out;
}

double leadingNumber(std::string_view text, bool* overflow) {
    if (overflow) *overflow = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::string num;
    if (i < n && (text[i] == '+' || text[i] == '-')) num += text[i++];
    size_t mantissaDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        num += text[i++];
        ++mantissaDigits;
    }
    if (i < n && text[i] == '.') {
        num += text[i++];
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            num += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) ex += text[j++];
        size_t expDigits = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
            ex += text[j++];
            ++expDigits;
        }
        if (expDigits > 0) num += ex;
    }
    double v = std::strtod(num.c_str(), nullptr);
    if (!std::isfinite(v)) {
        if (overflow) *overflow = true;
        return 0;
    }
    return v;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double r = std::floor(value);
    double diff = value - r;
    if (diff > 0.5) return r + 1;
    if (diff < 0.5) return r;
    return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

int16_t toInt16(double value, bool* overflow) {
    double r = roundHalfEven(value);
    bool out = !(r >= -32768.0 && r <= 32767.0);
    if (overflow) *overflow = out;
    if (std::isnan(r)) return 0;
    if (r < -32768.0) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<int16_t>(r);
}

}  // namespace talven
