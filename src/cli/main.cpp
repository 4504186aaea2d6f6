/*
 * Dispatches the first command-line argument to a command that registered itself through a static
 * Registration object, handing it the remaining arguments. No command, an unknown command or an
 * exception from a command all end with exit code 2, while "help" or "--help" prints the usage to
 * standard output and returns 0.
 */
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/cli.h"

namespace talven::cli {

namespace {
// A function-local static exists before its first use, so a Registration constructed during
// another file's static initialisation can push into it whatever order the files initialise in.
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}
}  // namespace

Registration::Registration(Command c) { registry().push_back(c); }

const std::vector<Command>& commands() { return registry(); }

// Returns 2 so a command can end with "return fail(...)".
int fail(const std::string& message) {
    std::cerr << "talven-cli: " << message << "\n";
    return 2;
}

}  // namespace talven::cli

static void usage(std::ostream& out) {
    out << "usage:\n";
    for (const auto& c : talven::cli::commands()) out << "  talven-cli " << c.usage << "\n";
}

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        usage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    // The first registered command whose name matches wins.
    for (const auto& c : talven::cli::commands()) {
        if (c.name == std::string(argv[1])) {
            talven::cli::Args args(argv + 2, argv + argc);
            try {
                return c.run(args);
            } catch (const std::exception& e) {
                return talven::cli::fail(e.what());
            }
        }
    }
    talven::cli::fail(std::string("unknown command '") + argv[1] + "'");
    usage(std::cerr);
    return 2;
}
