/*
 * Builds and parses text files. TextWriter appends output to an in-memory string and tracks the
 * column so that zone() can pad to the next 14-column zone; release() or contents() hands the text
 * to saveFile, which writes it to a temporary file and renames it over the target. loadFile reads
 * a file into one string, which FieldReader then walks with a single cursor, pos_: each read skips
 * the separators before a field, takes the field and consumes one separator after it. readSingle
 * and readInt16 add range checks on top of readNumber.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/number_text.h"

namespace talven {

namespace {
// Width of a print zone; zone() pads to the next multiple of it plus one.
constexpr int kZoneWidth = 14;
}

TextWriter& TextWriter::text(std::string_view s) {
    out_.append(s);
    // The column advances by the byte count of s.
    column_ += static_cast<int>(s.size());
    return *this;
}

TextWriter& TextWriter::number(float v) {
    return text(plainText(v) + " ");
}

TextWriter& TextWriter::number(double v) {
    return text(plainTextDouble(v) + " ");
}

TextWriter& TextWriter::zone() {
    // The next zone start strictly after the current column: columns 1, 15, 29, ...
    int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    // From column 20: next = (19 / 14 + 1) * 14 + 1 = 29, so 9 blanks are appended. From column 15
    // it moves on to 29, never staying put.
    out_.append(next - column_, ' ');
    column_ = next;
    return *this;
}

TextWriter& TextWriter::endLine() {
    out_ += "\r\n";
    column_ = 1;
    return *this;
}

bool saveFile(const std::string& path, std::string_view contents, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot write the file " + path + ": " + why;
        return false;
    };
    if (path.empty()) return fail("no file name");
    struct stat st;
    // A failed stat (usually no such file yet) is not an error; only an existing folder is
    // refused.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail("it is a folder");

    // The temporary file sits beside path so that the rename stays within one file system. mkstemp
    // rewrites the XXXXXX in place, hence the writable, NUL-terminated copy.
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(std::strerror(errno));
    const std::string tmp(name.data());
    // New files get the usual permissions (0666 less the umask), not mkstemp's 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    const char* p = contents.data();
    size_t left = contents.size();
    // write may write fewer bytes than asked; the loop advances past what was written and retries
    // after EINTR.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail(std::strerror(e));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // EINVAL from fsync (a file that cannot be synced) is let through, so such targets can still
    // be saved.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(std::strerror(e));
    }
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fail(std::strerror(e));
    }
    // Until this rename succeeds, the original file is untouched; each failure path removes the
    // temporary file.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fail(std::strerror(e));
    }
    return true;
}

bool loadFile(const std::string& path, std::string* contents) {
    struct stat st;
    // Folders are refused up front rather than relying on ifstream to fail on them.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a hard read error fails; an empty file gives empty contents and true.
    if (in.bad()) return false;
    *contents = ss.str();
    return true;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Parses a whole field as a number in decimal or exponent form; false when it is not one.
bool parseNumber(const std::string& field, double* out) {
    size_t i = 0, n = field.size();
    if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(field[i]))) ++i, ++digits;
    if (i < n && field[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(field[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    std::string text = field.substr(0, i);
    // A D exponent is rewritten as e for strtod: "1.5D3" becomes "1.5e3", giving 1500. "1e", "."
    // and "12x" are rejected.
    if (i < n && (field[i] == 'e' || field[i] == 'E' || field[i] == 'd' || field[i] == 'D')) {
        ++i;
        std::string ex = "e";
        if (i < n && (field[i] == '+' || field[i] == '-')) ex += field[i++];
        size_t expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(field[i])))
            ex += field[i++], ++expDigits;
        if (expDigits == 0) return false;
        text += ex;
    }
    if (i != n) return false;
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    // Overflow such as "1e999" gives infinity and is rejected.
    if (!std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace

FieldReader::FieldReader(std::string text) : text_(std::move(text)) {}

// Looks ahead without moving pos_.
bool FieldReader::atEnd() const {
    for (size_t i = pos_; i < text_.size(); ++i)
        if (!isBlank(text_[i]) && !isLineEnd(text_[i])) return false;
    return true;
}

std::string FieldReader::readText() {
    // Skip blanks and empty lines before the field.
    while (pos_ < text_.size() && (isBlank(text_[pos_]) || isLineEnd(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) throw FieldError("end of file inside a record");
    std::string field;
    // A quoted field keeps commas and blanks; it ends at the closing quote or at a line end, even
    // if the quote never closes.
    if (text_[pos_] == '"') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"' && !isLineEnd(text_[pos_]))
            field += text_[pos_++];
        if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
    } else {
        // "a,,b" gives "a", then "" (the loop stops at once on the comma), then "b".
        while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_]))
            field += text_[pos_++];
        while (!field.empty() && isBlank(field.back())) field.pop_back();
    }
    // The separator after the field: blanks, then one comma or one line end.
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
    }
    return field;
}

double FieldReader::readNumber() {
    while (pos_ < text_.size() && (isBlank(text_[pos_]) || isLineEnd(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) throw FieldError("end of file inside a record");
    std::string field;
    // The leading skip passes over line ends too, so a comma at the start of a line also reads as
    // 0.
    if (text_[pos_] == ',') {
        // An empty field between two commas reads as 0.
        ++pos_;
        return 0;
    }
    // Unlike readText, a number also ends at a blank: "3 4" reads as 3, then 4. A line end after
    // it is left for the next read's leading skip.
    while (pos_ < text_.size() && !isBlank(text_[pos_]) && !isLineEnd(text_[pos_]) &&
           text_[pos_] != ',')
        field += text_[pos_++];
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    double v = 0;
    if (!parseNumber(field, &v)) {
        // Long fields are cut to 40 characters plus "..." in the message.
        std::string shown = field.size() > 40 ? field.substr(0, 40) + "..." : field;
        throw FieldError("not a number: \"" + shown + "\"");
    }
    return v;
}

float FieldReader::readSingle() {
    double v = readNumber();
    // Checked before the cast, because converting a double beyond float's range is undefined.
    if (std::fabs(v) > std::numeric_limits<float>::max()) throw FieldError("number out of range");
    return static_cast<float>(v);
}

int16_t FieldReader::readInt16() {
    double v = readNumber();
    bool overflow = false;
    int16_t r = toInt16(v, &overflow);
    // toInt16 only signals overflow through the flag; this turns it into a FieldError.
    if (overflow) throw FieldError("whole number out of range");
    return r;
}

}  // namespace talven
