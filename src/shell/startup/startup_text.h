// The texts start-up shows: the log lines, the console banner and the
// messages of its refusals. Building them only; main prints and logs them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

struct StartupFacts {
  std::string version;
  std::string platform;
  std::string runtime;
  std::filesystem::path base_dir;
  std::filesystem::path log_file;
  int port = 0;
  bool in_memory = false;  // SQLite can serialise a database to bytes and back
  bool crypto = false;     // the cipher facilities are present
  bool app_window = false;
  std::optional<std::string> browser;
};

// The lines logged at INFO once the port and APP_WINDOW are known.
std::vector<std::string> startup_log_lines(const StartupFacts& facts);

// The console banner, ending with a blank line.
std::string banner_text(std::string_view version, int port, bool in_memory, bool crypto, bool console);

std::string already_running_line(std::string_view running_version, int port);

inline constexpr const char* ANOTHER_COPY_LOG = "Another Quilby is starting on this machine; this copy will exit.";
inline constexpr const char* ANOTHER_COPY_MESSAGE =
    "Another copy of Quilby is already running on this computer.\n\n"
    "Look for its window first \xE2\x80\x94 it may be behind this one, or on another desktop.\n\n"
    "If no Quilby window is open, wait a few seconds and start it again.";

std::string console_attached_line(bool console);
std::string startup_ok_line(std::string_view version, int port);

std::string port_failure_line(int port, std::string_view error);
std::string port_failure_message(int port, std::string_view error, const std::filesystem::path& base_dir);

inline constexpr const char* STOPPED_BY_CTRL_C = "Quilby stopped by Ctrl+C.";
std::string shut_down_line(std::string_view version);

}  // namespace quilby
