// A child program that the workbench starts, feeds through files and reads through its output:
// started from an argument vector (never a shell command line) in a folder of its own, with an
// environment given whole, as the leader of a new process group, so that ending it ends every
// process it started in turn (an MPI launcher's ranks, say).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace talven {

struct ProcessLaunch {
    std::string program;            // full path of the executable
    std::vector<std::string> args;  // arguments after the program name
    std::vector<std::string> env;   // the whole environment, "NAME=value"
    std::string workDir;            // the folder it runs in
};

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Ends the group and reaps the child if it still runs.
    ~ChildProcess();

    // Starts the program with standard output and standard error joined into one pipe, standard
    // input from /dev/null. False with a reason when it cannot start.
    bool start(const ProcessLaunch& launch, std::string* error);

    enum class Read { Line, Timeout, End };
    // The next line of output (without its end). Timeout after timeoutMs milliseconds without a
    // whole line; End once the output is closed and every line has been read.
    Read readLine(std::string& line, int timeoutMs);

    // Ends the whole process group: SIGTERM, then SIGKILL after graceMs milliseconds for what is
    // left, and reaps the child. Safe to call more than once.
    void terminate(int graceMs = 300);
    // Waits for the child to end on its own and returns its exit status (128 + signal number
    // for a signal); the group's remaining processes are then ended.
    int wait();

    bool running() const { return pid_ > 0 && !reaped_; }
    pid_t pid() const { return pid_; }

  private:
    bool groupAlive() const;
    void closePipe();

    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string buffer_;
    bool eof_ = false;
};

// The full path of an executable found in the PATH entry of env (or the path itself when it
// holds a slash); "" when none is found.
std::string findExecutable(const std::string& name, const std::vector<std::string>& env);

}  // namespace talven
