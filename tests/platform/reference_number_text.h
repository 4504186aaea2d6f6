// The number text formatter as it was first written (printf for the digits, strings for the
// rest), kept unchanged as the reference that the fast formatter of src/platform must match byte
// for byte. Used by the comparison tests and by the benchmark.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace talven::reference {

namespace detail {

// Decimal digits of |value| rounded to `digits` significant digits, trailing zeros removed, and
// the decimal exponent of the first digit.
inline void significantDigits(double value, int digits, std::string* out, int* exponent) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    // buf: d.ddddde[+-]xx
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) mant += *p;
    *exponent = std::atoi(p + 1);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    *out = mant;
}

inline std::string plainTextDigits(double value, int maxDigits) {
    if (value == 0 || std::isnan(value)) return " 0";
    std::string sign = value < 0 ? "-" : " ";
    if (std::isinf(value)) return sign + "Inf";
    std::string digits;
    int e = 0;
    significantDigits(value, maxDigits, &digits, &e);
    const int s = static_cast<int>(digits.size());
    // Digit places the fixed form would need.
    const int places = e >= 0 ? std::max(e + 1, s) : (-e - 1) + s;
    std::string body;
    if (places <= maxDigits) {
        if (e >= 0) {
            if (s <= e + 1) {
                body = digits + std::string(e + 1 - s, '0');
            } else {
                body = digits.substr(0, e + 1) + "." + digits.substr(e + 1);
            }
        } else {
            body = "." + std::string(-e - 1, '0') + digits;
        }
    } else {
        body = digits.substr(0, 1);
        if (s > 1) body += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        body += ex;
    }
    return sign + body;
}

// Adds one unit in the last place to a string of decimal digits; returns true on carry out.
inline bool incrementDigits(std::string& d) {
    for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) {
        if (d[i] == '9') {
            d[i] = '0';
        } else {
            ++d[i];
            return false;
        }
    }
    d.insert(d.begin(), '1');
    return true;
}

}  // namespace detail

using detail::incrementDigits;
using detail::plainTextDigits;
using detail::significantDigits;

inline std::string plainText(float value) {
    return plainTextDigits(value, 7);
}

inline std::string plainTextDouble(double value) {
    return plainTextDigits(value, 15);
}

inline std::string formatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) value = 0;
    const bool percent = pattern.find('%') != std::string_view::npos;
    if (percent) value *= 100;

    // Split the pattern into literal prefix, digit section and literal suffix.
    size_t first = pattern.find_first_of("0#.");
    size_t last = pattern.find_last_of("0#.");
    std::string prefix, suffix;
    std::string_view section;
    if (first == std::string_view::npos) {
        prefix = std::string(pattern);
    } else {
        prefix = std::string(pattern.substr(0, first));
        section = pattern.substr(first, last - first + 1);
        suffix = std::string(pattern.substr(last + 1));
    }
    size_t dot = section.find('.');
    std::string_view intPat = section.substr(0, dot);
    std::string_view fracPat =
        dot == std::string_view::npos ? std::string_view() : section.substr(dot + 1);
    int intMin = 0;
    {
        size_t z = intPat.find('0');
        if (z != std::string_view::npos) {
            for (size_t i = z; i < intPat.size(); ++i)
                if (intPat[i] == '0' || intPat[i] == '#') ++intMin;
        }
    }
    int fracMax = 0, fracMin = 0;
    for (size_t i = 0; i < fracPat.size(); ++i) {
        if (fracPat[i] == '0' || fracPat[i] == '#') {
            ++fracMax;
            if (fracPat[i] == '0') fracMin = fracMax;
        }
    }

    // Round half away from zero at fracMax decimals, working on the value's decimal digits
    // (15 significant digits, as the value is known to that precision).
    const bool negative = value < 0;
    std::string intDigits = "0", fracDigits(fracMax, '0');
    if (value != 0) {
        std::string digits;
        int e = 0;
        significantDigits(value, 15, &digits, &e);
        // Place digits: value = 0.digits * 10^(e+1).
        std::string all;  // integer digits followed by fracMax fraction digits
        int intCount = e + 1;
        std::string ip, fp;
        if (intCount > 0) {
            ip = digits.substr(0, std::min<size_t>(digits.size(), intCount));
            if (static_cast<int>(ip.size()) < intCount)
                ip += std::string(intCount - ip.size(), '0');
            fp = static_cast<int>(digits.size()) > intCount ? digits.substr(intCount) : "";
        } else {
            ip = "0";
            fp = std::string(-intCount, '0') + digits;
        }
        char roundDigit = static_cast<int>(fp.size()) > fracMax ? fp[fracMax] : '0';
        fp = fp.substr(0, std::min<size_t>(fp.size(), fracMax));
        fp += std::string(fracMax - fp.size(), '0');
        all = ip + fp;
        if (roundDigit >= '5') incrementDigits(all);
        intDigits = all.substr(0, all.size() - fracMax);
        fracDigits = all.substr(all.size() - fracMax);
        size_t nz = intDigits.find_first_not_of('0');
        intDigits = nz == std::string::npos ? "0" : intDigits.substr(nz);
    }
    bool isZero = intDigits == "0" && fracDigits.find_first_not_of('0') == std::string::npos;

    std::string intText = intDigits == "0" ? "" : intDigits;
    if (static_cast<int>(intText.size()) < intMin)
        intText = std::string(intMin - intText.size(), '0') + intText;
    std::string fracText = fracDigits;
    while (static_cast<int>(fracText.size()) > fracMin && fracText.back() == '0')
        fracText.pop_back();

    std::string out;
    if (negative && !isZero) out += '-';
    out += prefix;
    out += intText;
    // The point is part of the pattern: it shows even when no fraction digit follows it
    // ("###.##" formats 3 as "3.").
    if (dot != std::string_view::npos) out += '.';
    out += fracText;
    out += suffix;
    return out;
}

}  // namespace talven::reference
