/*
 * Turns the text of an airfoil coordinate file into an outline with a leading edge and two
 * surfaces, scales and moves it into world units, and hands the outline to the designer as data
 * points. Text passes through splitLines, fields and readNumber into a list of pairs.
 * parseAirfoilText then chooses between the Lednicer and Selig layouts, builds the outline and
 * splits it at the smallest x. readAirfoilFile adds file loading, placeAirfoil the scaling,
 * loadAirfoilFile the designer load and openAirfoilCoordinates the dialog around them. Each
 * function writes its output parameter only after all its checks pass, so a refusal leaves the
 * caller's value as it was.
 */
#include "files/airfoil_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "files/control_point_file.h"
#include "files/data_file.h"
#include "files/file_common.h"
#include "platform/text_file.h"

namespace talven {

namespace {

// The outline becomes a data file plot, whose last index is a 16-bit number.
constexpr size_t kMaxOutlinePoints = INT16_MAX;
// A surface needs the leading edge and three more points.
constexpr size_t kMinSurfacePoints = 4;

const char* const kAirfoilFilter =
    "Airfoil coordinates (*.dat)|*.dat|Text file (*.txt)|*.txt|All file (*.*)|*.*|";

// One line of the file: its number (from 1) and its text without the line end.
struct Line {
    size_t number;
    std::string_view text;
};

// Splits at LF, CR or CR LF, with a CR LF counting as one break. The loop runs up to i == size, so
// the text after the last break is a line too, even when it is empty: "a\r\nb\n" gives "a", "b"
// and an empty third line, which the parser skips as blank.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0, number = 1;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back({number++, text.substr(start, i - start)});
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    return lines;
}

// The comma counts as a blank, so "0.5,0.1" and "0.5 0.1" read alike.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\f' || c == '\v';
}

bool isBlank(std::string_view s) {
    for (char c : s)
        if (!isSeparator(c)) return false;
    return true;
}

// Runs of separators count as one, so "0.5,, 0.1" gives two fields and a line of separators gives
// none.
std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSeparator(s[i])) ++i;
        const size_t a = i;
        while (i < s.size() && !isSeparator(s[i])) ++i;
        if (i > a) out.push_back(s.substr(a, i - a));
    }
    return out;
}

enum class NumberKind { Finite, NotFinite, NotANumber };

// Only ASCII capitals are folded, so word must be given in lowercase.
bool equalsNoCase(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// A decimal number: sign, digits with at most one point (one digit at least), an exponent.
// "nan", "inf", "infinity" and values beyond the double range count as not finite.
NumberKind readNumber(std::string_view s, double& value) {
    // The whole text is checked against the grammar first, and strtod is called only on a full
    // match, so trailing text or "0x1" is NotANumber. Examples: "-.00467" has five digits and
    // passes; "." has no digit and "1e" has no exponent digit, so both are NotANumber; "1e400"
    // fits the grammar, but strtod gives infinity, so it is NotFinite.
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (equalsNoCase(body, "nan") || equalsNoCase(body, "inf") || equalsNoCase(body, "infinity"))
        return NumberKind::NotFinite;
    size_t i = 0, digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return NumberKind::NotANumber;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const size_t a = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i;
        if (i == a) return NumberKind::NotANumber;
    }
    if (i != body.size()) return NumberKind::NotANumber;
    // strtod needs a terminated string, which a string_view does not guarantee; the copy is made
    // from s, so the sign removed from body is kept.
    const std::string copy(s);
    value = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(value) ? NumberKind::Finite : NumberKind::NotFinite;
}

// A line as shown in a message: without surrounding blanks, cut to 40 characters.
std::string shown(std::string_view s) {
    // Example: a trimmed line of 50 characters keeps its first 37 and gets "..." for 40 in all.
    // Control characters become spaces so the message stays on one line.
    size_t a = 0, b = s.size();
    while (a < b && isSeparator(s[a])) ++a;
    while (b > a && isSeparator(s[b - 1])) --b;
    std::string t(s.substr(a, b - a));
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return t;
}

// Returns false so that callers can write return refuse(...); error may be null.
bool refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A Lednicer count is a whole number above 1 and no larger than the outline may hold, so "61."
// counts and "1.0" or "0.5" do not.
bool isCount(double v) {
    return v > 1 && v == std::floor(v) && v <= static_cast<double>(kMaxOutlinePoints);
}

// A pair that would be the counts of a Lednicer file but whose counts do not match may still
// be the trailing edge of a Selig file drawn at a large chord ("100 2"): it is taken as such
// when it lies within the box of the other points, widened by a twentieth of their chord.
bool plausibleOutlinePoint(const AirfoilPoint& p, const std::vector<AirfoilPoint>& others) {
    // Example: other points with x from 0 to 100 and y from -6 to 8 give a margin of 5, so a first
    // pair (100, 2) lies inside the box and the file is read as Selig.
    if (others.empty()) return false;
    double x0 = others[0].x, x1 = x0, y0 = others[0].y, y1 = y0;
    for (const AirfoilPoint& q : others) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    const double margin = (x1 - x0) / 20;
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
}

}  // namespace

bool parseAirfoilText(std::string_view text, AirfoilCoordinates& out, std::string* error) {
    // A byte order mark before the name is not part of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<Line> lines = splitLines(text);

    AirfoilCoordinates a;
    size_t i = 0;
    while (i < lines.size() && isBlank(lines[i].text)) ++i;
    if (i == lines.size()) return refuse(error, "the file is empty");
    // The name is the first non-blank line, whatever it holds, so a file whose first line is
    // already a coordinate pair loses that pair as its name.
    std::string_view name = lines[i].text;
    while (!name.empty() && isSeparator(name.front())) name.remove_prefix(1);
    while (!name.empty() && isSeparator(name.back())) name.remove_suffix(1);
    a.name = std::string(name);
    ++i;

    // Every further non-blank line is a pair of numbers.
    std::vector<AirfoilPoint> pairs;
    for (; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (isBlank(line.text)) continue;
        const std::vector<std::string_view> f = fields(line.text);
        AirfoilPoint p;
        NumberKind kx = NumberKind::NotANumber, ky = NumberKind::NotANumber;
        // Any field count other than two leaves both kinds at NotANumber, so the line is refused
        // as not a pair. A non-finite number is reported first when both faults apply.
        if (f.size() == 2) {
            kx = readNumber(f[0], p.x);
            ky = readNumber(f[1], p.y);
        }
        const std::string where = "line " + std::to_string(line.number);
        if (kx == NumberKind::NotFinite || ky == NumberKind::NotFinite)
            return refuse(error, where + " holds a number that is not finite: " + shown(line.text));
        if (kx != NumberKind::Finite || ky != NumberKind::Finite)
            return refuse(error, where + " is not a pair of coordinates: " + shown(line.text));
        // The test comes before the push, so the list may hold one pair above the limit: a
        // Lednicer count line plus 32767 points. The outline itself is checked again once the
        // layout is known.
        if (pairs.size() > kMaxOutlinePoints + 1)
            return refuse(
                error, "the file holds more than " + std::to_string(kMaxOutlinePoints) + " points");
        pairs.push_back(p);
    }
    if (pairs.empty()) return refuse(error, "the file holds no coordinates");

    // Lednicer: the counts of the two surfaces, then exactly that many points.
    const AirfoilPoint first = pairs.front();
    bool lednicer = false;
    // Both counts are whole numbers above 1, so nu and nl are at least 2 and rest[nu] below exists
    // whenever the sizes match.
    if (isCount(first.x) && isCount(first.y)) {
        const size_t nu = static_cast<size_t>(first.x), nl = static_cast<size_t>(first.y);
        const std::vector<AirfoilPoint> rest(pairs.begin() + 1, pairs.end());
        if (rest.size() == nu + nl) {
            lednicer = true;
            a.format = AirfoilFormat::Lednicer;
            // Lednicer lists the upper surface leading edge first, so it is copied in reverse to
            // run trailing edge to leading edge as in a Selig file. Example: counts 3 and 3 with
            // upper A,B,C and lower A,D,E give the outline C,B,A,D,E, with the repeated A dropped.
            for (size_t k = nu; k-- > 0;) a.outline.push_back(rest[k]);
            const bool sameFirst = rest[nu].x == rest[0].x && rest[nu].y == rest[0].y;
            for (size_t k = nu + (sameFirst ? 1 : 0); k < rest.size(); ++k)
                a.outline.push_back(rest[k]);
        } else if (!plausibleOutlinePoint(first, rest)) {
            return refuse(error, "the point counts " + std::to_string(nu) + " and " +
                                     std::to_string(nl) + " do not match the " +
                                     std::to_string(rest.size()) + " points that follow");
        }
    }
    // For Selig files, and for a count line taken as a point, the pairs are the outline as read.
    if (!lednicer) a.outline = std::move(pairs);
    if (a.outline.size() > kMaxOutlinePoints)
        return refuse(error,
                      "the file holds more than " + std::to_string(kMaxOutlinePoints) + " points");

    // The strict comparison keeps the first of several points at the smallest x as the leading
    // edge; leadingEdge starts at 0 from its default.
    double xmin = a.outline[0].x, xmax = xmin;
    for (size_t k = 0; k < a.outline.size(); ++k) {
        if (a.outline[k].x < xmin) {
            xmin = a.outline[k].x;
            a.leadingEdge = k;
        }
        xmax = std::max(xmax, a.outline[k].x);
    }
    // This is the only test for two distinct x values; an outline of a single point fails here.
    if (!(xmax > xmin)) return refuse(error, "all points lie at one x: the airfoil has no chord");
    // Finite coordinates far apart can still overflow: 1e308 minus -1e308 is infinite.
    if (!std::isfinite(xmax - xmin)) return refuse(error, "the chord is not a finite number");

    // Upper runs from the leading edge back to index 0, and lower runs from it to the end.
    // Example: 9 outline points with the edge at 4 give upper 4,3,2,1,0 and lower 4..8, five
    // points each.
    for (size_t k = a.leadingEdge + 1; k-- > 0;) a.upper.push_back(a.outline[k]);
    for (size_t k = a.leadingEdge; k < a.outline.size(); ++k) a.lower.push_back(a.outline[k]);
    // Each surface needs the leading edge plus three points; the message names the first surface
    // that falls short.
    for (const auto& [surface, what] : {std::pair{&a.upper, "upper"}, std::pair{&a.lower, "lower"}})
        if (surface->size() < kMinSurfacePoints)
            return refuse(error, std::string("the ") + what + " surface has " +
                                     std::to_string(surface->size()) +
                                     (surface->size() == 1 ? " point" : " points") +
                                     " with the leading edge; it needs at least 4");
    out = std::move(a);
    return true;
}

bool readAirfoilFile(const std::string& path, AirfoilCoordinates& out, std::string* error) {
    std::string text;
    if (!loadFile(path, &text)) return refuse(error, "cannot read '" + path + "'");
    std::string why;
    if (!parseAirfoilText(text, out, &why))
        return refuse(error, "'" + path + "' is not an airfoil coordinate file: " + why);
    return true;
}

bool placeAirfoil(const AirfoilCoordinates& airfoil, const AirfoilPlacement& placement,
                  AirfoilCoordinates& placed, std::string* error) {
    // The negated comparison refuses NaN as well as zero and negative chords.
    if (!std::isfinite(placement.chord) || !(placement.chord > 0))
        return refuse(error, "the chord length must be a positive number");
    if (!std::isfinite(placement.leadingEdgeX) || !std::isfinite(placement.leadingEdgeY))
        return refuse(error, "the leading edge must be a finite point");
    if (airfoil.outline.empty() || airfoil.leadingEdge >= airfoil.outline.size())
        return refuse(error, "there is no airfoil to place");
    double xmin = airfoil.outline[0].x, xmax = xmin;
    for (const AirfoilPoint& p : airfoil.outline) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    // Example: x from 0 to 1 and a chord of 100 give a scale of 100. A point (0.5, 0.06) with the
    // leading edge at (0, 0), placed at (10, 20), lands on (60, 26).
    const double scale = placement.chord / (xmax - xmin);
    const AirfoilPoint le = airfoil.outline[airfoil.leadingEdge];
    // Every placed coordinate is stored as a float, and any one that is not finite in single
    // precision clears fits. The test comes after all three lists, so placed is written only when
    // every point fits.
    bool fits = std::isfinite(scale) && scale > 0;
    auto place = [&](const AirfoilPoint& p) {
        const double x = placement.leadingEdgeX + (p.x - le.x) * scale;
        const double y = placement.leadingEdgeY + (p.y - le.y) * scale;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        fits = fits && std::isfinite(fx) && std::isfinite(fy);
        return AirfoilPoint{fx, fy};
    };
    AirfoilCoordinates a;
    a.name = airfoil.name;
    a.format = airfoil.format;
    a.leadingEdge = airfoil.leadingEdge;
    for (const AirfoilPoint& p : airfoil.outline) a.outline.push_back(place(p));
    // The surfaces are placed from the input's own lists with the same transform, so they stay
    // equal to the matching outline points.
    for (const AirfoilPoint& p : airfoil.upper) a.upper.push_back(place(p));
    for (const AirfoilPoint& p : airfoil.lower) a.lower.push_back(place(p));
    if (!fits) return refuse(error, "the placed airfoil does not fit single precision");
    placed = std::move(a);
    return true;
}

bool loadAirfoilFile(DesignerHost& host, const std::string& path, const AirfoilPlacement& placement,
                     AirfoilCoordinates& placed, std::string* error) {
    AirfoilCoordinates read, where;
    if (!readAirfoilFile(path, read, error)) return false;
    std::string why;
    if (!placeAirfoil(read, placement, where, &why)) return refuse(error, "'" + path + "': " + why);
    // placeAirfoil has already rounded each coordinate to single precision, so this cast loses
    // nothing.
    std::vector<float> xs, ys;
    for (const AirfoilPoint& p : where.outline) {
        xs.push_back(static_cast<float>(p.x));
        ys.push_back(static_cast<float>(p.y));
    }
    if (!loadDataPoints(host, path, xs, ys, error)) return false;
    // placed is written only after the designer load has succeeded.
    placed = std::move(where);
    return true;
}

bool openAirfoilCoordinates(DesignerHost& host, const AirfoilPlacement& placement,
                            AirfoilCoordinates& placed) {
    const std::string folder = host.fileDialogFolder();
    FileDialogResult r = host.ui().fileDialog(files_detail::dialogRequest(
        false, "Open airfoil coordinates", kAirfoilFilter, "dat", folder));
    // noChoice is asked once and its answer kept, so the same answer steers both the load and the
    // folder update.
    const bool chosen = !files_detail::noChoice(r, "*.dat", folder);
    bool loaded = false;
    if (chosen) {
        std::string why;
        loaded = loadAirfoilFile(host, r.fileName, placement, placed, &why);
        if (!loaded) host.ui().messageBox(why, "File error", msg::kExclamation);
    }
    // The canvas is redrawn whether or not a file was chosen or loaded. The folder is remembered
    // for any chosen file, even a refused one, and only after the redraw.
    host.redrawCanvas();
    if (chosen) rememberDialogFolder(host, r);
    return loaded;
}

}  // namespace talven
