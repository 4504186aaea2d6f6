// What the file readers' libFuzzer targets share: the abort that libFuzzer reports as a finding,
// and the input written to a file of the process's own for the program's open commands.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzsupport {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Writes text to this process's scratch file ("talven-fuzz-<name>-<pid>.<extension>", in
// /dev/shm where it can) and returns the file's path. One target runs per process, so the name
// of the first call names the file for good.
inline const std::string& writeScratch(const std::string& text, const char* name,
                                       const char* extension) {
    static const std::string path = [&] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(base) + "/talven-fuzz-" + name + "-" + std::to_string(getpid()) + "." +
               extension;
    }();
    unlink(path.c_str());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace fuzzsupport
