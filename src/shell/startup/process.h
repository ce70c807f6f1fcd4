// Starting other programs: a browser detached from this process with its
// output discarded, or a short helper waited for with a time limit. Safe
// from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quilby {

// The first executable file called name in the folders of a PATH value.
std::optional<std::filesystem::path> find_on_path(const std::string& name, const std::string& path_value);

// Starts argv[0] (a path, or a command looked up on PATH) with the other
// arguments, detached, its input and output on the null device, leaving no
// zombie behind. False when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

// A Windows command line that hands each argument over unchanged.
std::string windows_command_line(const std::vector<std::string>& argv);

#if !defined(_WIN32)
// Runs argv and waits at most timeout for it (then kills it); gives its exit
// status, or nothing when it could not be run or ran out of time. Its
// standard output lands in output when one is given, else is discarded.
std::optional<int> run_and_wait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                std::string* output = nullptr);
#endif

}  // namespace quilby
