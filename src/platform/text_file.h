// Text files as the program writes and reads them: print items, 14-column print zones and
// CR LF line ends on the way out; fields separated by blanks, commas or line ends on the way in.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace talven {

// Builds a text file in memory and writes it in one go (see saveFile).
class TextWriter {
  public:
    // A text item, written unchanged.
    TextWriter& text(std::string_view s);
    // A number item: its plain text (plainText) followed by one blank.
    TextWriter& number(float v);
    TextWriter& number(double v);  // plainTextDouble followed by one blank
    // Moves to the next 14-column print zone (columns 1, 15, 29, ... counted from 1).
    TextWriter& zone();
    // Ends the line with CR LF.
    TextWriter& endLine();
    // The current column, counted from 1.
    int column() const { return column_; }
    const std::string& contents() const { return out_; }
    // The text written, moved out; the writer starts over empty.
    std::string release() {
        column_ = 1;
        return std::exchange(out_, std::string());
    }
    // Room for bytes more characters, so that a long file grows without copying.
    void reserve(size_t bytes) { out_.reserve(out_.size() + bytes); }

  private:
    std::string out_;
    int column_ = 1;
};

// Writes contents to path so that the old file is either replaced whole or left untouched: the
// text goes to a temporary file in the same folder which is then renamed over path.
// Returns false and fills *error with a sentence naming the file when that fails.
bool saveFile(const std::string& path, std::string_view contents, std::string* error);

// Reads a whole file; false when it cannot be opened or read.
bool loadFile(const std::string& path, std::string* contents);

// Thrown by FieldReader for a field that is not a number or for a record cut off by the end of
// the file.
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads fields in turn. A field ends at a blank, a comma or a line end; several blanks count as
// one separator, a comma right after blanks ends the same field.
class FieldReader {
  public:
    explicit FieldReader(std::string text);
    // True when only separators remain.
    bool atEnd() const;
    // The next field as text (a text field runs to the next comma or line end, blanks
    // included, with surrounding blanks removed). Throws FieldError at the end of the file.
    std::string readText();
    // The next field as a number in any decimal or exponent form. Throws FieldError when the
    // field is not a number or the file has ended.
    double readNumber();
    // A number that must fit a single (finite after rounding to float); throws FieldError
    // otherwise.
    float readSingle();
    // A whole number that must fit a 16-bit integer (rounded halves to even); throws FieldError
    // otherwise.
    int16_t readInt16();

  private:
    std::string text_;
    size_t pos_ = 0;
};

}  // namespace talven
