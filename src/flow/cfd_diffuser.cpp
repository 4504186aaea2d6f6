/*
 * Runs one laminar OpenFOAM evaluation of a diffuser shape, from the settings check to the result.
 * solveDiffuser checks the input and builds the mesh, then writes the case into a private folder.
 * It runs simpleFoam, or decomposePar, simpleFoam under mpirun and reconstructPar. runSolver
 * follows the log until a write time decides the run, and readResults reads the decided fields
 * back; the case may then be moved to a kept folder. All child programs share one deadline from
 * the call's start and one stop flag. TempFolder's destructor removes the private folder on every
 * return.
 */
#include "flow/cfd_diffuser.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "flow/cfd_case.h"
#include "flow/cfd_foam.h"
#include "platform/process.h"

namespace talven {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string checkDiffuser(const std::vector<double>& x, const std::vector<double>& y,
                          const CfdSettings& s) {
    // Returns the first broken rule as a message, or an empty string when the shape and settings
    // pass; the checks run in order, so only one problem is reported at a time.
    if (x.size() != y.size() || x.size() < 2) return "The diffuser needs at least 2 points.";
    for (size_t i = 0; i < x.size(); ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return "The diffuser's points must be finite numbers.";
    for (size_t i = 0; i < y.size(); ++i)
        if (!(y[i] > 0))
            return "The diffuser's wall must lie above the axis: point " + std::to_string(i + 1) +
                   " touches, crosses or lies below it.";
    for (size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1]))
            return "The diffuser's x must increase all along it: point " + std::to_string(i + 1) +
                   " is not right of the one before.";
    if (s.cellsAlong < 10) return "The diffuser needs at least 10 cells along.";
    if (s.cellsAcross < 4) return "The diffuser needs at least 4 cells across.";
    // The product test caps the cells at 2e7 even when each count alone is within its limit. It is
    // computed in double, so it cannot overflow.
    if (s.cellsAlong > 100000 || s.cellsAcross > 10000 ||
        double(s.cellsAlong) * s.cellsAcross > 2e7)
        return "The diffuser's mesh is too large.";
    if (!(s.reynolds > 0) || !std::isfinite(s.reynolds))
        return "The Reynolds number must be a positive number.";
    if (!(s.tailpipe > 0) || !std::isfinite(s.tailpipe) || s.tailpipe > 1000)
        return "The tailpipe length must be a positive number of exit heights.";
    if (s.maxIterations < 1) return "The iteration limit must be at least 1.";
    if (s.cores < 1 || s.cores > 1024) return "The cores per evaluation must be 1 or more.";
    if (!(s.timeLimit > 0)) return "The time limit must be a positive number of seconds.";
    return {};
}

bool openFoamAvailable(std::string* why) {
    const FoamEnvironment& env = foamEnvironment();
    if (!env.ok && why) *why = env.why;
    return env.ok;
}

namespace {

// A private temporary folder, removed with everything in it when the object goes.
class TempFolder {
  public:
    // mkdtemp replaces the six X's in place and creates the folder, so the name needs a writable,
    // zero-terminated buffer. On failure path_ stays empty, and the destructor then removes
    // nothing; removal errors are ignored through ec.
    bool make(const fs::path& parent, const std::string& prefix, std::string* error) {
        std::string tmpl = (parent / (prefix + "XXXXXX")).string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            if (error)
                *error = "cannot make a temporary folder in " + parent.string() + ": " +
                         std::strerror(errno);
            return false;
        }
        path_ = name.data();
        return true;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Private folders are named talven-cfd.PID.XXXXXX after the process that made them.
constexpr const char* kFolderPrefix = "talven-cfd.";

}  // namespace

void removeOrphanedCfdFolders(const std::string& dir) {
    std::error_code ec;
    const std::string prefix = kFolderPrefix;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // Only names that start with the prefix and continue with a positive number and a dot
        // qualify. kill with signal 0 tests whether that process still exists, and only ESRCH (no
        // such process) removes the folder. A process of another user answers EPERM, so its
        // folders stay.
        if (name.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '.') continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(e.path(), ignored);
        }
    }
}

namespace {

bool writeFiles(const fs::path& dir, const std::vector<FoamFile>& files, std::string* error) {
    std::error_code ec;
    for (const FoamFile& f : files) {
        const fs::path p = dir / f.path;
        // Each file's folders are created first. Both ec from that creation and the stream's state
        // after close are checked, so a failed flush counts as a failure too.
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out << f.text;
        out.close();
        if (ec || !out) {
            if (error) *error = "cannot write the case file " + p.string();
            return false;
        }
    }
    return true;
}

std::string timeName(int n) {
    return std::to_string(n);
}

// Removes the fields of time n (in the case and in its processor folders).
void removeTime(const fs::path& caseDir, int n) {
    std::error_code ec;
    fs::remove_all(caseDir / timeName(n), ec);
    for (const fs::directory_entry& e : fs::directory_iterator(caseDir, ec))
        if (e.path().filename().string().rfind("processor", 0) == 0)
            fs::remove_all(e.path() / timeName(n), ec);
}

struct Monitored {
    bool decided = false;
    bool converged = false;
    FoamIteration at;
    std::string error;
};

// Runs one OpenFOAM program to its end and returns its exit status; its output goes to `tail`.
int runTool(const ProcessLaunch& launch, std::deque<std::string>& tail, const CfdStop* stop,
            Clock::time_point deadline, std::string* error) {
    ChildProcess child;
    if (!child.start(launch, error)) return -1;
    std::string line;
    for (;;) {
        // Each read waits a bounded time (50) before returning without a line, so the stop flag
        // and the deadline are checked even while the program is silent. Only the last 30 lines
        // are kept, for failureReason.
        const ChildProcess::Read r = child.readLine(line, 50);
        if (r == ChildProcess::Read::End) break;
        if (r == ChildProcess::Read::Line) {
            tail.push_back(line);
            if (tail.size() > 30) tail.pop_front();
        }
        if (stop && stop->load()) {
            child.terminate();
            *error = "stopped";
            return -1;
        }
        if (Clock::now() > deadline) {
            child.terminate();
            *error = "the solver ran past its time limit";
            return -1;
        }
    }
    return child.wait();
}

// The reason a program's output gives for its failure: its fatal error, or its last lines.
std::string failureReason(const std::string& program, int status, const std::string& fatal,
                          const std::deque<std::string>& tail) {
    if (!fatal.empty()) return program + ": " + fatal;
    std::string last;
    // Walks back from the newest line to the first one that is not blank, and drops its leading
    // spaces and tabs. Example: decomposePar, status 1 and a last line "  bad mesh" give
    // "decomposePar ended with status 1: bad mesh".
    for (auto it = tail.rbegin(); it != tail.rend() && last.empty(); ++it) {
        const size_t a = it->find_first_not_of(" \t");
        if (a != std::string::npos) last = it->substr(a);
    }
    return program + " ended with status " + std::to_string(status) +
           (last.empty() ? std::string() : ": " + last);
}

// Runs the solver, reading its log, until the convergence test holds at a write of the fields,
// the iteration limit, a failure, a stop or the time limit.
Monitored runSolver(const ProcessLaunch& launch, const fs::path& caseDir, const CfdSettings& s,
                    const CfdStop* stop, Clock::time_point deadline) {
    Monitored m;
    ChildProcess child;
    if (!child.start(launch, &m.error)) return m;
    FoamLogReader reader;
    std::vector<FoamIteration> history;
    std::deque<std::string> tail;
    std::string line;
    int lastWrite = 0;
    auto judge = [&](const FoamIteration& it) {
        history.push_back(it);
        // Write times are every kCheckInterval iterations plus the limit, the same rhythm as the
        // case's controlDict. A decision therefore falls on an iteration whose fields are written.
        // Iterations in between only extend the history that foamConverged looks at.
        const bool writeTime = it.n % kCheckInterval == 0 || it.n >= s.maxIterations;
        if (!writeTime) return;
        const double worst = std::max({it.residualP, it.residualUx, it.residualUy});
        // A positive residualStop replaces foamConverged with a plain bound on the worst of the
        // three residuals, and a negative worst never counts as converged. Without convergence,
        // reaching the limit still decides the run, as unconverged.
        if (s.residualStop > 0 ? worst >= 0 && worst < s.residualStop : foamConverged(history)) {
            m.decided = true;
            m.converged = true;
        } else if (it.n >= s.maxIterations) {
            m.decided = true;
        }
        if (m.decided) {
            m.at = it;
            return;
        }
        // An undecided write time makes the one before it obsolete, so the case keeps at most the
        // latest write while the run goes on.
        if (lastWrite > 0) removeTime(caseDir, lastWrite);
        lastWrite = it.n;
    };
    bool ended = false;
    while (!m.decided) {
        const ChildProcess::Read r = child.readLine(line, 50);
        if (r == ChildProcess::Read::Line) {
            tail.push_back(line);
            if (tail.size() > 30) tail.pop_front();
            if (reader.take(line)) judge(reader.last());
            if (m.decided) break;
        } else if (r == ChildProcess::Read::End) {
            // At the end of the output the reader gets a last chance to yield an iteration, which
            // is judged like the others.
            if (reader.finish()) judge(reader.last());
            ended = true;
            break;
        }
        // Checked after every line too: a solver that writes without a pause never lets a read
        // time out.
        if (stop && stop->load()) {
            child.terminate();
            m.error = "stopped";
            return m;
        }
        if (Clock::now() > deadline) {
            child.terminate();
            m.error = "the solver ran past the time limit of " +
                      std::to_string(static_cast<long>(s.timeLimit)) + " s";
            return m;
        }
    }
    if (m.decided) {
        // Once decided, the solver is stopped and the last undecided write is removed, so only the
        // decided time's fields remain for readResults.
        child.terminate();
        if (lastWrite > 0 && lastWrite != m.at.n) removeTime(caseDir, lastWrite);
        return m;
    }
    const int status = ended ? child.wait() : -1;
    m.error = failureReason("simpleFoam", status, reader.fatal(), tail);
    if (status == 0 && reader.fatal().empty()) m.error = "simpleFoam printed no result";
    return m;
}

// The wall rows of one wall patch: faces along row `row` of nodes, values from cells of row
// `cellRow`.
std::vector<CfdWallPoint> wallRows(const DiffuserMesh& mesh, int row, int cellRow,
                                   const std::vector<double>& p, const std::vector<double>& shear,
                                   double pIn) {
    std::vector<CfdWallPoint> rows;
    const ExportGrid& g = mesh.grid;
    double s = 0;
    for (int a = 0; a < g.nx; ++a) {
        const size_t n0 = static_cast<size_t>(g.node(row, a)),
                     n1 = static_cast<size_t>(g.node(row, a + 1));
        const double len = std::hypot(mesh.x[n1] - mesh.x[n0], mesh.y[n1] - mesh.y[n0]);
        CfdWallPoint w;
        // s is the arc length along the wall to each face's midpoint. Example: faces of lengths 2
        // and 4 give s = 1 and s = 4.
        w.s = s + len / 2;
        s += len;
        w.x = (mesh.x[n0] + mesh.x[n1]) / 2;
        w.y = (mesh.y[n0] + mesh.y[n1]) / 2;
        // cp divides by 0.5, the dynamic pressure of the mean inlet velocity 1 at unit density,
        // and is measured from the inlet's mean pressure pIn.
        w.cp = (p[static_cast<size_t>(g.cell(cellRow, a))] - pIn) / 0.5;
        // The solver's wall shear stress is the wall's pull on the fluid; the stress the flow
        // exerts on the wall, along +x, is its opposite.
        w.shear =
            a * 3 + 2 < static_cast<int>(shear.size()) ? -shear[static_cast<size_t>(a) * 3] : 0.0;
        rows.push_back(w);
    }
    return rows;
}

bool readResults(const fs::path& dir, const DiffuserMesh& mesh, double pIn, CfdResult& r) {
    FoamField p, u, phi, shear;
    if (!p.read((dir / "p").string(), &r.error) || !u.read((dir / "U").string(), &r.error) ||
        !phi.read((dir / "phi").string(), &r.error) ||
        !shear.read((dir / "wallShearStress").string(), &r.error))
        return false;
    const ExportGrid& g = mesh.grid;
    const size_t cells = static_cast<size_t>(g.cells());
    if (p.internal.size() != cells || u.internal.size() != 3 * cells || u.width != 3) {
        r.error = "the solver's fields do not match the mesh";
        return false;
    }
    double in = 0, out = 0;
    // The face flux phi points out of the domain, so the flux entering at the inlet is the
    // negative of its sum, and the outlet's is the plain sum.
    for (double f : phi.patches["inlet"]) in -= f;
    for (double f : phi.patches["outlet"]) out += f;
    r.inletFlux = in;
    r.outletFlux = out;
    // The upper wall is the top node row with the cells of row ny - 1 below it; the bottom is node
    // row 0 with the cells of row 0.
    r.upper = wallRows(mesh, g.ny, g.ny - 1, p.internal, shear.patches["wall"], pIn);
    r.lower = wallRows(mesh, 0, 0, p.internal, shear.patches["bottom"], pIn);
    CfdField& f = r.field;
    f.nx = g.nx;
    f.ny = g.ny;
    f.nxDiffuser = mesh.nxDiffuser;
    f.x = mesh.x;
    f.y = mesh.y;
    f.u.resize(cells);
    f.v.resize(cells);
    for (size_t c = 0; c < cells; ++c) {
        f.u[c] = u.internal[3 * c];
        f.v[c] = u.internal[3 * c + 1];
    }
    for (const auto* rows : {&r.upper, &r.lower})
        for (const CfdWallPoint& w : *rows)
            if (!std::isfinite(w.cp) || !std::isfinite(w.shear)) {
                r.error = "the solver returned no number";
                return false;
            }
    return true;
}

// Moves the case to the folder the user keeps it in: a new or empty folder, or an earlier case.
bool keepCase(const fs::path& from, const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::path target(dir);
    // A trailing separator leaves no file name, so the parent path is taken as the folder itself.
    // Example: out/ becomes out.
    if (!target.has_filename()) target = target.parent_path();
    if (fs::exists(target, ec)) {
        if (!fs::is_directory(target, ec)) {
            *error = "cannot keep the case in " + dir + ": a file of that name exists";
            return false;
        }
        // An existing folder is replaced only when it is empty or holds system/controlDict, as an
        // earlier case would. Anything else is refused, so unrelated files are not deleted.
        if (!fs::is_empty(target, ec) &&
            !fs::is_regular_file(target / "system" / "controlDict", ec)) {
            *error = "cannot keep the case in " + dir +
                     ": the folder holds other files and no OpenFOAM case";
            return false;
        }
        fs::remove_all(target, ec);
    }
    fs::rename(from, target, ec);
    if (ec) {
        *error = "cannot keep the case in " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

CfdResult solveDiffuser(const std::vector<double>& x, const std::vector<double>& y,
                        const CfdSettings& s, const CfdStop* stop) {
    const Clock::time_point start = Clock::now();
    CfdResult r;
    r.error = checkDiffuser(x, y, s);
    if (!r.error.empty()) return r;
    const FoamEnvironment& foam = foamEnvironment();
    if (!foam.ok) {
        r.error = foam.why;
        return r;
    }
    const DiffuserMesh mesh = buildDiffuserMesh(x, y, s);

    // The private folder: beside the kept case (so that it moves there by a rename), otherwise
    // in the system's temporary folder.
    std::error_code ec;
    fs::path parent = fs::temp_directory_path(ec);
    if (!s.keepCase.empty()) {
        fs::path target(s.keepCase);
        if (!target.has_filename()) target = target.parent_path();
        parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    }
    static std::once_flag swept;
    // Once per process, folders left in the system's temporary folder by processes that no longer
    // exist are removed. Folders made beside a kept case start with a dot, so the sweep's prefix
    // test never matches them.
    std::call_once(swept, [] { removeOrphanedCfdFolders(fs::temp_directory_path().string()); });
    const std::string prefix = std::string(s.keepCase.empty() ? "" : ".") + kFolderPrefix +
                               std::to_string(::getpid()) + ".";
    TempFolder tmp;
    if (!tmp.make(parent, prefix, &r.error)) return r;
    // keepCase moves only case. home, the HOME the programs see, stays behind and is removed with
    // the private folder.
    const fs::path caseDir = tmp.path() / "case", home = tmp.path() / "home";
    fs::create_directories(home, ec);
    if (!writeFiles(caseDir, diffuserCaseFiles(mesh, s), &r.error)) return r;
    if (s.caseHook) s.caseHook(caseDir.string());

    ProcessLaunch launch;
    launch.env = foam.env;
    launch.env.push_back("HOME=" + home.string());
    launch.workDir = caseDir.string();
    // One deadline from the call's start covers every program run, helpers included, as well as
    // the work done before them.
    const Clock::time_point deadline =
        start + std::chrono::milliseconds(static_cast<long long>(s.timeLimit * 1000));
    double solverSeconds = 0;
    std::deque<std::string> tail;
    auto tool = [&](const std::string& name, std::vector<std::string> args) {
        launch.program = findExecutable(name, launch.env);
        launch.args = std::move(args);
        if (launch.program.empty()) {
            r.error = "OpenFOAM's " + name + " was not found";
            return false;
        }
        return true;
    };

    // A helper program of a parallel run (decomposePar, reconstructPar), run to its end.
    auto step = [&](const std::string& name, std::vector<std::string> args) {
        if (!tool(name, std::move(args))) return false;
        tail.clear();
        const Clock::time_point t = Clock::now();
        // A stop or a timeout keeps runTool's own error; only other failures get failureReason's
        // text.
        const int status = runTool(launch, tail, stop, deadline, &r.error);
        solverSeconds += std::chrono::duration<double>(Clock::now() - t).count();
        if (status == 0) return true;
        if (r.error.empty()) r.error = failureReason(name, status, "", tail);
        return false;
    };

    if (s.cores > 1) {
        // -force lets decomposePar replace existing processor folders. mpirun runs simpleFoam
        // -parallel on cores ranks; --oversubscribe permits more ranks than the machine offers
        // slots, and a root user also needs --allow-run-as-root.
        if (!step("decomposePar", {"-force"})) return r;
        if (!tool("mpirun", {})) return r;
        if (::geteuid() == 0) launch.args.push_back("--allow-run-as-root");
        const std::string solver = findExecutable("simpleFoam", launch.env);
        launch.args.insert(launch.args.end(), {"--oversubscribe", "-np", std::to_string(s.cores),
                                               solver, "-parallel"});
    } else if (!tool("simpleFoam", {})) {
        return r;
    }

    const Clock::time_point t0 = Clock::now();
    const Monitored m = runSolver(launch, caseDir, s, stop, deadline);
    solverSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    if (!m.decided) {
        r.error = m.error;
        return r;
    }
    if (s.cores > 1) {
        // Only the decided time is reconstructed. The processor folders are then removed, so
        // neither readResults nor a kept case sees them.
        if (!step("reconstructPar", {"-time", timeName(m.at.n)})) return r;
        for (const fs::directory_entry& e : fs::directory_iterator(caseDir, ec))
            if (e.path().filename().string().rfind("processor", 0) == 0)
                fs::remove_all(e.path(), ec);
    }

    const FoamIteration& it = m.at;
    r.iterations = it.n;
    r.converged = m.converged;
    r.cp = it.cp();
    // This is the ideal recovery of a loss-free two-dimensional channel, where continuity gives
    // U_out = U_in h_in / h_out. Example: h_in 1 and h_out 2 give 0.75; value is how far the run
    // falls short of it.
    r.cpIdeal = 1 - (mesh.hIn / mesh.hOut) * (mesh.hIn / mesh.hOut);
    r.value = r.cpIdeal - r.cp;
    // The total-pressure drop between the inlet and the exit section, in inlet dynamic pressures.
    r.loss = (it.totalIn - it.totalExit) / 0.5;
    if (!std::isfinite(r.cp) || !std::isfinite(r.loss) || !std::isfinite(r.value) ||
        std::fabs(r.value) > 1e5) {
        r.error = "the solver returned no number";
        return r;
    }
    if (!readResults(caseDir / timeName(it.n), mesh, it.pIn, r)) return r;
    // Removed before any keep, so a kept case holds none of the function objects' output.
    fs::remove_all(caseDir / "postProcessing", ec);
    if (!s.keepCase.empty() && !keepCase(caseDir, s.keepCase, &r.error)) return r;
    r.ok = true;
    r.solverSeconds = solverSeconds;
    // ownSeconds is the time spent outside OpenFOAM's programs: the whole call minus
    // solverSeconds.
    r.ownSeconds = std::chrono::duration<double>(Clock::now() - start).count() - solverSeconds;
    return r;
}

}  // namespace talven
