/*
 * Connects the workbench to OpenFOAM. It reads OpenFOAM's environment by sourcing its bashrc in a
 * bare bash, turns solver log lines into per-iteration records, judges convergence over a history
 * of those records, and parses the ASCII field files the solver writes. foamEnvironment keeps the
 * environment in a function-local static, so the shell is started at most once per process. A
 * FoamLogReader is fed one line at a time; take returns true once an iteration is complete, and
 * the completed record is then held in done_. foamConverged checks a history of such records, and
 * FoamField::read yields the internal values and the per-patch values of one field file.
 */
#include "flow/cfd_foam.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace talven {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDebianBashrc = "/usr/share/openfoam/etc/bashrc";

FoamEnvironment readEnvironment() {
    FoamEnvironment out;
    std::string bashrc = kDebianBashrc;
    // The environment variable takes precedence over the default path only when it is set and
    // non-empty.
    if (const char* own = std::getenv("TALVEN_FOAM_BASHRC"); own && *own) bashrc = own;
    std::error_code ec;
    // Each early return leaves ok unset and explains the cause in why.
    if (!fs::is_regular_file(bashrc, ec)) {
        out.why = "OpenFOAM is not installed (" + bashrc +
                  " is missing; Debian's package openfoam provides it)";
        return out;
    }
    // A private folder for HOME while the file is read, removed at once.
    std::string tmpl = (fs::temp_directory_path(ec) / "talven-foamenv.XXXXXX").string();
    // mkdtemp rewrites its template in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        out.why = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return out;
    }
    const std::string home(name.data());
    // This fallback PATH is used when the caller's PATH is unset or empty.
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    if (const char* p = std::getenv("PATH"); p && *p) path = p;
    ProcessLaunch launch;
    launch.program = "/bin/bash";
    // The script is fixed; the bashrc's path reaches it as $0, never as part of its text.
    launch.args = {"-c", "source \"$0\" >/dev/null 2>&1 </dev/null; exec env -0", bashrc};
    // The child starts from these four variables only, so the list that comes back holds them plus
    // whatever the bashrc adds.
    launch.env = {"HOME=" + home, "PATH=" + path, "LANG=C", "LC_ALL=C"};
    launch.workDir = home;
    ChildProcess child;
    std::string error, text, line;
    if (!child.start(launch, &error)) {
        fs::remove_all(home, ec);
        out.why = error;
        return out;
    }
    for (;;) {
        // Reading stops at anything other than a complete line. The newline is put back on each
        // line so that entries spanning several lines stay intact when they are split on NUL
        // below.
        const ChildProcess::Read r = child.readLine(line, 20000);
        if (r == ChildProcess::Read::Line) {
            text += line;
            text += '\n';
        } else {
            break;
        }
    }
    // The temporary HOME is removed whatever the exit status.
    const int status = child.wait();
    fs::remove_all(home, ec);
    if (status != 0) {
        out.why = "OpenFOAM's " + bashrc + " could not be read";
        return out;
    }
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, '\0')) {
        // Removes the newline appended after the last line read; otherwise it would stick to the
        // final entry or stand as an entry of its own.
        if (!entry.empty() && entry.back() == '\n' && entries.peek() == EOF) entry.pop_back();
        if (entry.empty() || entry.find('=') == std::string::npos) continue;
        // These variables describe the throwaway shell and are dropped so they do not reach later
        // launches.
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("PWD=", 0) == 0 ||
            entry.rfind("OLDPWD=", 0) == 0 || entry.rfind("SHLVL=", 0) == 0 ||
            entry.rfind("_=", 0) == 0)
            continue;
        out.env.push_back(entry);
    }
    // The environment counts as usable only if simpleFoam is found on that environment's own PATH.
    if (findExecutable("simpleFoam", out.env).empty()) {
        out.why = "OpenFOAM's simpleFoam was not found on its PATH";
        return out;
    }
    out.ok = true;
    return out;
}

// The number after `key` in line, NaN when there is none.
double numberAfter(const std::string& line, const char* key) {
    // For "Time = 120" and the key "Time = ", strtod reads 120; a missing key or a missing number
    // both give NaN.
    const size_t at = line.find(key);
    if (at == std::string::npos) return NAN;
    const char* start = line.c_str() + at + std::strlen(key);
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    return end == start ? NAN : v;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

}  // namespace

// The static is initialised once, and safely across threads; a failed read is cached as well, so
// later calls return the same reason.
const FoamEnvironment& foamEnvironment() {
    static const FoamEnvironment env = readEnvironment();
    return env;
}

bool FoamLogReader::take(const std::string& raw) {
    const std::string line = trimmed(raw);
    // After a "FOAM FATAL" line, up to four following lines are gathered into fatal_, without the
    // "From " and "in file" lines; a "From " line ends the gathering early.
    if (fatalLines_ > 0) {
        if (!line.empty() && line.rfind("From ", 0) != 0 && line.rfind("in file", 0) != 0) {
            if (!fatal_.empty()) fatal_ += ' ';
            fatal_ += line;
        }
        if (--fatalLines_ == 0 || line.rfind("From ", 0) == 0) fatalLines_ = 0;
        return false;
    }
    if (line.find("FOAM FATAL") != std::string::npos) {
        fatalLines_ = 4;
        return false;
    }
    // An iteration is reported only when the next "Time = " line arrives or at "End". For example,
    // "Time = 1", its solves, then "Time = 2" returns true with done_ holding iteration 1.
    if (line.rfind("Time = ", 0) == 0) {
        const bool completed = inIteration_;
        if (completed) done_ = current_;
        current_ = FoamIteration{};
        current_.n = static_cast<int>(std::lround(numberAfter(line, "Time = ")));
        inIteration_ = true;
        return completed;
    }
    if (line == "End") return finish();
    if (!inIteration_) return false;
    if (line.find("Solving for ") != std::string::npos) {
        const double r = numberAfter(line, "Initial residual = ");
        if (line.find("Solving for Ux,") != std::string::npos) current_.residualUx = r;
        if (line.find("Solving for Uy,") != std::string::npos) current_.residualUy = r;
        // current_ was reset at the Time line, so only the first p solve is taken, while residualP
        // is still negative.
        if (line.find("Solving for p,") != std::string::npos && current_.residualP < 0)
            current_.residualP = r;  // the first p solve of the iteration
        return false;
    }
    // These are the function-object outputs; each is matched only at the start of the trimmed
    // line.
    if (line.rfind("areaAverage(inlet) of p =", 0) == 0) current_.pIn = numberAfter(line, "= ");
    if (line.rfind("areaAverage(exit) of pFace =", 0) == 0)
        current_.pExit = numberAfter(line, "= ");
    if (line.rfind("weightedAverage(inlet) of total(p) =", 0) == 0)
        current_.totalIn = numberAfter(line, "= ");
    if (line.rfind("weightedAverage(exit) of totalFace =", 0) == 0)
        current_.totalExit = numberAfter(line, "= ");
    return false;
}

// Unlike the Time path, this reports the open iteration only if both pressures were read, so an
// iteration cut off at "End" is dropped.
bool FoamLogReader::finish() {
    if (!inIteration_) return false;
    inIteration_ = false;
    if (std::isnan(current_.pIn) || std::isnan(current_.pExit)) return false;
    done_ = current_;
    return true;
}

bool foamConverged(const std::vector<FoamIteration>& history) {
    // More than kCpWindow records are needed, because the loop compares the last kCpWindow + 1
    // records. A negative residual means none was read, and that fails the test.
    if (history.size() <= static_cast<size_t>(kCpWindow)) return false;
    const FoamIteration& last = history.back();
    const double ru = std::max(last.residualUx, last.residualUy);
    if (!(ru >= 0 && ru < kResidualTolerance)) return false;
    if (!(last.residualP >= 0 && last.residualP < kResidualTolerance)) return false;
    const double cp = last.cp();
    if (!std::isfinite(cp)) return false;
    // Every comparison is negated, so a NaN cp anywhere in the window makes the run count as not
    // converged.
    for (size_t k = history.size() - 1 - kCpWindow; k < history.size(); ++k)
        if (!(std::fabs(history[k].cp() - cp) < kCpTolerance)) return false;
    return true;
}

namespace {

// The list that starts at `pos` ("N\n(\n..." or "N{v}"), into rows of width numbers.
bool readList(const std::string& text, size_t& pos, int width, std::vector<double>& out) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // For example, "2\n(\n(1 0 0)\n(2 0 0)\n)" with width 3 gives six values. Parentheses inside
    // the list are skipped, and pos is left just after the last number.
    char* end = nullptr;
    const long count = std::strtol(text.c_str() + pos, &end, 10);
    if (end == text.c_str() + pos || count < 0) return false;
    pos = static_cast<size_t>(end - text.c_str());
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= text.size() || text[pos] != '(') return false;
    ++pos;
    out.clear();
    out.reserve(static_cast<size_t>(count) * static_cast<size_t>(width));
    const char* p = text.c_str() + pos;
    for (long k = 0; k < count * width; ++k) {
        while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r' || *p == '(' || *p == ')') ++p;
        char* e = nullptr;
        const double v = std::strtod(p, &e);
        if (e == p) return false;
        out.push_back(v);
        p = e;
    }
    pos = static_cast<size_t>(p - text.c_str());
    return true;
}

// The value of an entry starting after "internalField" or "value": uniform or nonuniform.
bool readValue(const std::string& text, size_t pos, int width, std::vector<double>& out) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // "uniform (1 0 0)" with width 3 gives the three values 1, 0 and 0.
    if (text.compare(pos, 7, "uniform") == 0) {
        pos += 7;
        out.clear();
        const char* p = text.c_str() + pos;
        for (int k = 0; k < width; ++k) {
            while (*p == ' ' || *p == '(') ++p;
            char* e = nullptr;
            const double v = std::strtod(p, &e);
            if (e == p) return false;
            out.push_back(v);
            p = e;
        }
        return true;
    }
    if (text.compare(pos, 10, "nonuniform") != 0) return false;
    pos += 10;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // Skips a type tag such as "List<vector>" before the count.
    if (text.compare(pos, 5, "List<") == 0) {  // an empty list is written as "0()" alone
        pos = text.find('>', pos);
        if (pos == std::string::npos) return false;
        ++pos;
    }
    return readList(text, pos, width, out);
}

}  // namespace

// Reads one ASCII field file. Width is 3 when the class is a vector field and 1 otherwise; 14 is
// the length of "\ninternalField", which must start a line.
bool FoamField::read(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "the solver wrote no " + fs::path(path).filename().string();
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    auto bad = [&] {
        if (error) *error = "cannot read the solver's " + path;
        return false;
    };
    width = text.find("VectorField;") != std::string::npos ? 3 : 1;
    const size_t internalAt = text.find("\ninternalField");
    if (internalAt == std::string::npos) return bad();
    if (!readValue(text, internalAt + 14, width, internal)) return bad();
    const size_t boundaryAt = text.find("\nboundaryField", internalAt);
    if (boundaryAt == std::string::npos) return bad();
    // Patches: "name\n    {\n ... }" at the first level inside boundaryField.
    size_t pos = text.find('{', boundaryAt);
    if (pos == std::string::npos) return bad();
    ++pos;
    // Each patch's name is the text before its '{'. The loop ends when a '}' comes before the next
    // '{', which is boundaryField's own closing brace.
    for (;;) {
        const size_t open = text.find('{', pos);
        const size_t close = text.find('}', pos);
        if (open == std::string::npos || close < open) break;
        const std::string name = trimmed(text.substr(pos, open - pos));
        const size_t end = text.find('}', open);
        if (end == std::string::npos) return bad();
        // A list's own parentheses never hold braces, so the patch ends at the next '}'.
        const std::string body = text.substr(open + 1, end - open - 1);
        // Only a value entry at eight spaces of indentation is found, and 14 skips exactly that
        // prefix; patches without one are left out of patches.
        const size_t valueAt = body.find("\n        value");
        if (valueAt != std::string::npos) {
            std::vector<double> values;
            if (!readValue(body, valueAt + 14, width, values)) return bad();
            patches[name] = std::move(values);
        }
        pos = end + 1;
    }
    return true;
}

}  // namespace talven
