/*
 * Turns std::terminate into a report followed by an abort. install_unhandled_handler stores the
 * log path and then sets the handler; on termination the handler logs the trace first and shows
 * the dialog second, so logging does not wait for the user.
 */
#include "shell/startup/unhandled_error.h"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "shell/startup/fatal_dialog.h"
#include "shell/startup/logging.h"

namespace quilby {
namespace {

std::string& reported_log_file() {
  static std::string path;
  return path;
}

[[noreturn]] void report_and_abort() {
  static std::atomic<bool> reporting{false};
  // Only the first caller reports; a second thread, or a terminate raised by the report itself,
  // goes straight to abort.
  if (!reporting.exchange(true)) {
    try {
      const auto error = std::current_exception();
      log_with_trace(spdlog::level::critical, "Quilby stopped with an unhandled error", error);
      const auto described = describe_error(error);
      fatal_dialog(unhandled_error_text(described.type, described.message, reported_log_file()));
    } catch (...) {
      // Reporting must not stand in the way of ending the process.
    }
  }
  // A terminate handler must not return.
  std::abort();
}

}  // namespace

std::string unhandled_error_text(std::string_view type, std::string_view message,
                                 const std::filesystem::path& log_file) {
  std::string text = "Quilby stopped with an unexpected error:\n\n";
  text.append(type).append(": ").append(message);
  text += "\n\nDetails are in:\n" + log_file.string();
  return text;
}

void install_unhandled_handler(const std::filesystem::path& log_file) {
  // Set before the handler is installed, so a report cannot find it unset.
  reported_log_file() = log_file.string();
  std::set_terminate(report_and_abort);
}

}  // namespace quilby
