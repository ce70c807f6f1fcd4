// What start-up needs to know about the machine: which platform family it is,
// the environment (read through a lookup so tests can supply their own), the
// home folder and the folder that holds the program. Thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quilby {

enum class Platform { windows, macos, other };

#if defined(_WIN32)
inline constexpr Platform THIS_PLATFORM = Platform::windows;
#elif defined(__APPLE__)
inline constexpr Platform THIS_PLATFORM = Platform::macos;
#else
inline constexpr Platform THIS_PLATFORM = Platform::other;
#endif

// Gives an environment variable's value, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

EnvLookup process_env();
EnvLookup fixed_env(std::map<std::string, std::string> values);

// The variable's value when it is set and not empty.
std::optional<std::string> non_empty(const EnvLookup& env, const std::string& name);

// The user's home folder: HOME (USERPROFILE on Windows), else the account's.
std::filesystem::path home_dir(const EnvLookup& env, Platform platform);

// The folder holding the running executable ("." when it cannot be told).
std::filesystem::path program_dir();

// "Linux", "Darwin", "Windows" and the like.
std::string platform_name();

}  // namespace quilby
