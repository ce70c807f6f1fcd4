#pragma once
// What the program does when started with a command instead of the server:
// `verify` and `decrypt` of a company file, and the help text. None of them
// touches the data directory, the log or the network.

#include <optional>

namespace quilby {

// The exit status of the command on the command line; nothing when there is
// none and the server is to start.
std::optional<int> run_command(int argc, char** argv);

}  // namespace quilby
