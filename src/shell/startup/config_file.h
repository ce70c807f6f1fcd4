// config.txt: `key=value` lines read from the per-user configuration folder
// and then the data directory, the first file that gives a value winning.
// Keys: `port` (a whole number) and `app_window` (a flag). Thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/startup/platform.h"

namespace quilby {

inline constexpr const char* CONFIG_FILE_NAME = "config.txt";

// Quilby under APPDATA (Windows), Application Support (macOS) or quilby
// under XDG_CONFIG_HOME / ~/.config (other systems).
std::filesystem::path user_config_dir(const EnvLookup& env, Platform platform);

// The two config.txt files in the order they are read.
std::vector<std::filesystem::path> config_files(const std::filesystem::path& user_config_dir,
                                                const std::filesystem::path& base_dir);

// The first `port` line's whole number; nothing when the file is missing,
// has no such line, or its value is not a whole number.
std::optional<int> read_port_from(const std::filesystem::path& path);

std::optional<int> configured_port(const std::vector<std::filesystem::path>& files);

// True unless the word, trimmed and lower-cased, is 0, off, false or no.
bool flag_word_is_on(std::string_view word);

// The first line whose key is `key` (lower case) decides; nothing without one.
std::optional<bool> read_flag_from(const std::filesystem::path& path, std::string_view key);

// QUILBY_APP_WINDOW when set at all, else the first file's `app_window`, else on.
bool resolve_app_window(const EnvLookup& env, const std::vector<std::filesystem::path>& files);

}  // namespace quilby
