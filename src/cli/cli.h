// talven-cli: each command lives in its own file and registers itself here.
#pragma once

#include <string>
#include <vector>

namespace talven::cli {

using Args = std::vector<std::string>;

// A command's run function returns the exit status: 0 on success, 2 for bad arguments or
// input (after one line on stderr). It writes no partial file.
using RunFn = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;  // one line, after "talven-cli "
    RunFn run;
};

// Registers a command; use as a namespace-scope static in the command's file:
//   static const talven::cli::Registration reg{{"eval", "eval [--kind K] X,Y ...", runEval}};
struct Registration {
    explicit Registration(Command c);
};

const std::vector<Command>& commands();

// Prints "talven-cli: " + message on stderr and returns 2.
int fail(const std::string& message);

}  // namespace talven::cli
