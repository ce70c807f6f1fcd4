// The data directory: where it is (environment, packaged or development
// build) and the proof that it can be written. Call at start-up, before
// logging is set up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/startup/platform.h"

namespace quilby {

// How this program was built and where it sits; this_build() gives the real one.
struct BuildFacts {
  Platform platform = THIS_PLATFORM;
  bool packaged = false;
  std::filesystem::path program_dir;
  std::optional<std::filesystem::path> dev_data_dir;  // a development build's own choice
};

BuildFacts this_build();

// Where the program's data (templates, static files, help) lies: beside the
// binary in "share", or for a packaged build in ../share/quilby (/usr/share/quilby).
std::filesystem::path share_dir_location(const BuildFacts& build);

// QUILBY_DATA_DIR when set and not empty, else the per-user folder of a
// packaged build, else the development folder (by default the program's own).
std::filesystem::path data_dir_location(const EnvLookup& env, const BuildFacts& build);

// Creates the folder with its parents and writes and deletes ".write_test";
// gives the error when any of that fails.
std::optional<std::string> prove_writable(const std::filesystem::path& dir);

std::string data_dir_fatal_message(const std::filesystem::path& base, const std::string& error);

struct DataDirResult {
  std::filesystem::path dir;  // absolute
  std::string fatal_message;  // empty when the folder is usable
};

DataDirResult try_resolve_data_dir(const EnvLookup& env, const BuildFacts& build);

// The data directory of this process; when it is not usable, the message
// goes to standard error and the fatal dialog and the process ends with 1.
std::filesystem::path resolve_data_dir();

}  // namespace quilby
