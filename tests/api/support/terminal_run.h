// A program run on a terminal of its own (a pseudo-terminal), as a person at
// a console would run it: what it writes is read back, and a line is typed
// once a prompt has appeared, so that prompts that turn echo off are tested
// for real.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quilby::test {

struct TerminalRun {
  int status = -1;     // the exit code; -signal when killed by one
  std::string screen;  // everything the terminal showed
};

// Runs `argv` in `dir` with the environment plus `env`, types `typed` and a
// line break after `prompt` appears, and waits (at most `seconds`) for the end.
TerminalRun run_on_terminal(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                            const std::string& prompt, const std::string& typed,
                            const std::map<std::string, std::string>& env = {}, double seconds = 120);

}  // namespace quilby::test
