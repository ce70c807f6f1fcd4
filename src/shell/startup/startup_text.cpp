/*
 * Builds start-up's log lines, banner and messages from the values passed in, without reading
 * settings or printing. The functions return fresh text, and the only shared state is the constant
 * banner rule. The log texts add no line breaks of their own, while the banner and the port
 * failure message carry theirs.
 */
#include "shell/startup/startup_text.h"

namespace quilby {
namespace {

// Built during static initialisation, so banner_text must not be called from another file's static
// initialiser. The rule is 42 characters wide, two spaces and 40 signs.
const std::string BANNER_RULE = "  " + std::string(40, '=');

std::string yes_no(bool value) { return value ? "true" : "false"; }

std::string encryption_notice(bool in_memory, bool crypto) {
  // Missing crypto outranks the mode: with in_memory true and crypto false the text is still the
  // warning.
  if (!crypto) {
    return "  WARNING: Encryption is NOT available - the cipher library is missing.\n"
           "  Companies cannot be created or unlocked until OpenSSL 3 is installed.\n"
           "  Install it and start Quilby again.\n";
  }
  if (in_memory) return "  Encryption: ON  (in-memory mode - no plaintext database on disk)\n";
  return "  Encryption: ON  (file mode - a plaintext working copy is kept while a company is unlocked)\n"
         "  For the stronger in-memory mode with no plaintext file, use a SQLite build with serialize support.\n";
}

}  // namespace

std::vector<std::string> startup_log_lines(const StartupFacts& facts) {
  // One element for each log record. The "1MB x 5" text is fixed, so it must be changed along with
  // LOG_FILE_BYTES and LOG_FILE_BACKUPS.
  return {
      std::string(64, '='),
      "Quilby v" + facts.version + " starting | platform=" + facts.platform + " | runtime=" + facts.runtime,
      "BASE_DIR = " + facts.base_dir.string(),
      "Log file = " + facts.log_file.string() + " (rotating, 1MB x 5)",
      "Port = " + std::to_string(facts.port) + " | in-memory mode available = " + yes_no(facts.in_memory) +
          " | crypto = " + yes_no(facts.crypto),
      "Own window = " + yes_no(facts.app_window) +
          " (browser found: " + facts.browser.value_or("none \xE2\x80\x94 will use a tab") + ")",
  };
}

std::string banner_text(std::string_view version, int port, bool in_memory, bool crypto, bool console) {
  std::string text = "\n" + encryption_notice(in_memory, crypto) + "\n";
  text += BANNER_RULE + "\n";
  text += "       Quilby  v" + std::string(version) + "\n";
  text += BANNER_RULE + "\n";
  text += "  Open your browser and go to:\n";
  text += "    http://localhost:" + std::to_string(port) + "\n";
  text += "\n";
  // Without a console there is nowhere to press Ctrl+C, so the hint names the sidebar instead.
  text += console ? "  Press Ctrl+C to quit.\n" : "  Use Close Quilby in the sidebar to quit.\n";
  text += BANNER_RULE + "\n";
  text += "\n";
  return text;
}

std::string already_running_line(std::string_view running_version, int port) {
  // The view is turned into a string first because operator+ does not join the two types before
  // C++26.
  return "Quilby v" + std::string(running_version) + " is already running on port " + std::to_string(port) +
         " \xE2\x80\x94 opening a window onto it and exiting this copy.";
}

std::string console_attached_line(bool console) {
  return "Console attached = " + yes_no(console) + " (windowed builds log here instead)";
}

std::string startup_ok_line(std::string_view version, int port) {
  return "STARTUP OK \xE2\x80\x94 Quilby v" + std::string(version) + " is running. Open http://localhost:" +
         std::to_string(port);
}

std::string port_failure_line(int port, std::string_view error) {
  return "Could not start the server on port " + std::to_string(port) + ": " + std::string(error);
}

std::string port_failure_message(int port, std::string_view error, const std::filesystem::path& base_dir) {
  // The suggested port=5002 is a fixed example that does not depend on the port that failed; it
  // lies outside DEFAULT_PORTS and LEGACY_PORTS.
  return "Quilby could not start on port " + std::to_string(port) + ".\n\n" + std::string(error) +
         "\n\nQuilby may already be running \xE2\x80\x94 check the system tray or Task Manager. You can change the port "
         "by putting a line like\n    port=5002\nin config.txt in:\n" +
         base_dir.string() + "\n\nDetails are in quilby.log.";
}

std::string shut_down_line(std::string_view version) { return "Quilby v" + std::string(version) + " has shut down."; }

}  // namespace quilby
