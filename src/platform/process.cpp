#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace talven {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The state letter and the parent of a process from /proc/PID/stat; false when it is gone.
bool readStat(pid_t pid, char& state, long& ppid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const char* close = std::strrchr(buffer, ')');
    return close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2;
}

// The processes below `root` in the process tree, read from /proc: an MPI launcher puts each of
// its ranks into a process group of its own, so ending the launcher's group does not reach them.
std::vector<pid_t> descendants(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    DIR* dir = ::opendir("/proc");
    if (!dir) return {};
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        char state = 0;
        long ppid = 0;
        if (*end == '\0' && pid > 0 && readStat(static_cast<pid_t>(pid), state, ppid))
            children.emplace(static_cast<pid_t>(ppid), static_cast<pid_t>(pid));
    }
    ::closedir(dir);
    std::vector<pid_t> out;
    std::vector<pid_t> todo = {root};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        const auto range = children.equal_range(p);
        for (auto it = range.first; it != range.second; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

// Whether a process still runs (a zombie has ended: its parent or init reaps it).
bool processRuns(pid_t pid) {
    char state = 0;
    long ppid = 0;
    return readStat(pid, state, ppid) && state != 'Z' && state != 'X';
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    terminate(100);
}

bool ChildProcess::start(const ProcessLaunch& launch, std::string* error) {
    auto fail = [&](const std::string& why, int err) {
        if (error) *error = why + (err ? std::string(": ") + std::strerror(err) : std::string());
        return false;
    };
    if (pid_ > 0) return fail("a program is already running", 0);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("cannot make a pipe", errno);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (!launch.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    // A group of its own: a terminal's Ctrl+C reaches the workbench alone, which then ends the
    // group itself, and the whole group can be ended at once. Signals the workbench ignores or
    // handles come back to their defaults in the child.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGHUP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv = {launch.program};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> envv = launch.env;
    std::vector<char*> argp = pointers(argv), envp = pointers(envv);
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, launch.program.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return fail("cannot start " + launch.program, rc);
    }
    pid_ = pid;
    fd_ = fds[0];
    reaped_ = false;
    eof_ = false;
    buffer_.clear();
    return true;
}

ChildProcess::Read ChildProcess::readLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line.assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            return Read::Line;
        }
        if (eof_ || fd_ < 0) {
            if (!buffer_.empty()) {
                line.swap(buffer_);
                buffer_.clear();
                return Read::Line;
            }
            return Read::End;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return Read::Timeout;
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;  // the deadline is checked above
        char chunk[8192];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            eof_ = true;
            closePipe();
            continue;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

bool ChildProcess::groupAlive() const {
    return pid_ > 0 && ::kill(-pid_, 0) == 0;
}

void ChildProcess::closePipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ChildProcess::terminate(int graceMs) {
    if (pid_ <= 0) return;
    // Everything the program started, found before it ends (its orphans would be lost to it).
    const std::vector<pid_t> tree = reaped_ ? std::vector<pid_t>{} : descendants(pid_);
    auto treeRuns = [&] {
        for (pid_t p : tree)
            if (processRuns(p)) return true;
        return false;
    };
    if (groupAlive() || treeRuns()) {
        ::kill(-pid_, SIGTERM);
        for (pid_t p : tree) ::kill(p, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        bool killed = false;
        for (;;) {
            if (!reaped_) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    reaped_ = true;
                    status_ = decodeStatus(status);
                }
            }
            if (!groupAlive() && !treeRuns()) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                if (killed) break;  // what is left cannot be ended from here
                ::kill(-pid_, SIGKILL);
                for (pid_t p : tree)
                    if (processRuns(p)) ::kill(p, SIGKILL);
                killed = true;
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!reaped_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = decodeStatus(status);
    }
    // Processes of the group that outlived their leader (killed ones are reaped by their own
    // parents, or by init once those are gone).
    if (groupAlive()) ::kill(-pid_, SIGKILL);
    closePipe();
    pid_ = -1;
}

int ChildProcess::wait() {
    if (pid_ <= 0) return status_;
    if (!reaped_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = decodeStatus(status);
    }
    terminate(100);
    return status_;
}

std::string findExecutable(const std::string& name, const std::vector<std::string>& env) {
    auto executable = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    std::string path;
    for (const std::string& e : env)
        if (e.rfind("PATH=", 0) == 0) path = e.substr(5);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            if (executable(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace talven
