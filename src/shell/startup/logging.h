// The process log "quilby": INFO and up, "quilby.log" in the data directory
// (1,000,000 bytes, five older files), lines such as
// "2026-12-20 19:56:43,123 INFO message", and the console when there is one.
// Set up once at start-up; logging itself is thread-safe.
#pragma once

#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quilby {

inline constexpr const char* LOG_FILE_NAME = "quilby.log";
inline constexpr std::size_t LOG_FILE_BYTES = 1'000'000;
inline constexpr int LOG_FILE_BACKUPS = 5;

std::filesystem::path log_file_path(const std::filesystem::path& base_dir);

// INFO, WARNING, ERROR, CRITICAL (DEBUG below INFO).
std::string_view level_name(spdlog::level::level_enum level);

// A pattern formatter that knows %* as the level name above.
std::unique_ptr<spdlog::formatter> log_formatter(const std::string& pattern);

inline constexpr const char* LOG_FILE_PATTERN = "%Y-%m-%d %H:%M:%S,%e %* %v";
inline constexpr const char* LOG_CONSOLE_PATTERN = "%* %v";

// Creates and registers the logger (also as spdlog's default); a second call
// returns it unchanged. A log file that cannot be opened is skipped.
std::shared_ptr<spdlog::logger> setup_logging(const std::filesystem::path& base_dir, bool console);

struct ErrorDescription {
  std::string type;  // readable type name, "unknown error" for a non-standard one
  std::string message;
};

ErrorDescription describe_error(const std::exception_ptr& error);

// The error's type and message, then each nested cause on a line of its own.
std::string error_trace(const std::exception_ptr& error);

// Logs the message with the error's trace on the following lines.
void log_with_trace(spdlog::level::level_enum level, std::string_view message,
                    const std::exception_ptr& error = std::current_exception());

}  // namespace quilby
