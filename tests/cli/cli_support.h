// What the talven-cli tests share: finding the program, running it directly (no shell) with its
// status and both output streams captured, reading a file whole, and a fresh folder per test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace talven::clitest {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// TALVEN_CLI names the program; without it, the one built beside this test.
inline fs::path cliProgram() {
    const char* env = std::getenv("TALVEN_CLI");
    return env && *env ? fs::path(env)
                       : fs::read_symlink("/proc/self/exe").parent_path() / "talven-cli";
}

// Runs PROGRAM ARGS... directly (no shell). Standard output and error go to the two files, which
// are read back and removed.
inline CliRun runProgram(const fs::path& program, const std::vector<std::string>& args,
                         const fs::path& outFile, const fs::path& errFile) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    CliRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
}

// A fresh folder per test, talven_<name>_cli_<pid>_<test>, removed afterwards; with
// enterFolder the test runs inside it and returns to the previous working folder at the end.
class CliTest : public ::testing::Test {
  protected:
    CliTest(std::string name, bool enterFolder)
        : name_(std::move(name)), enterFolder_(enterFolder) {}

    void SetUp() override {
        old_ = fs::current_path();
        cli_ = cliProgram();
        ASSERT_TRUE(fs::exists(cli_)) << cli_;
        dir_ = fs::temp_directory_path() /
               ("talven_" + name_ + "_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (enterFolder_) fs::current_path(dir_);
    }
    void TearDown() override {
        if (enterFolder_) fs::current_path(old_);
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    // Runs talven-cli ARGS... in the current working folder; the captured output passes
    // through the test's folder.
    CliRun cli(const std::vector<std::string>& args) {
        return runProgram(cli_, args, dir_ / ".out", dir_ / ".err");
    }
    // Runs talven-cli COMMAND ARGS...
    CliRun cli(const std::string& command, std::vector<std::string> args) {
        args.insert(args.begin(), command);
        return cli(args);
    }

    fs::path old_, dir_, cli_;

  private:
    std::string name_;
    bool enterFolder_;
};

}  // namespace talven::clitest
