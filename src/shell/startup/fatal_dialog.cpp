/*
 * Shows a start-up failure to a user who has no console to read it on. fatal_dialog cuts the
 * message to length, then gives it to a message box on Windows or, on macOS, to osascript as one
 * statement built line by line.
 */
#include "shell/startup/fatal_dialog.h"

#include "shell/startup/console.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <chrono>

#include "shell/startup/process.h"
#endif

namespace quilby {
namespace {

constexpr std::size_t MAX_DIALOG_CHARS = 1500;

// Escaping keeps a quote or backslash in the message from ending or changing the AppleScript
// string: a"b becomes "a\"b".
std::string applescript_quoted(std::string_view line) {
  std::string quoted = "\"";
  for (char c : line) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

#if defined(_WIN32)
// The first call only measures and the second fills. The size is passed in, so no closing null is
// counted; text that is empty or cannot be converted gives an empty string.
std::wstring widen(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}
#endif

}  // namespace

// The count is compared before it is raised, so the cut falls where character 1,501 starts: 1,500
// characters pass whole, even if they take 3,000 bytes.
std::string fatal_dialog_text(std::string_view message) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(message[i]) & 0xC0) != 0x80 && chars++ == MAX_DIALOG_CHARS) {
      return std::string(message.substr(0, i));
    }
  }
  return std::string(message);
}

std::string osascript_statement(std::string_view text) {
  std::string joined;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // Even an empty first line puts two quotes into joined, so it is empty only before the first
    // line.
    if (!joined.empty()) joined += " & return & ";
    joined += applescript_quoted(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return "display dialog " + joined + " with title \"" + FATAL_DIALOG_TITLE +
         "\" buttons {\"OK\"} default button \"OK\" with icon stop";
}

void fatal_dialog(std::string_view message) {
#if defined(_WIN32) || defined(__APPLE__)
  if (has_console()) return;
  try {
    const std::string text = fatal_dialog_text(message);
#if defined(_WIN32)
    MessageBoxW(nullptr, widen(text).c_str(), widen(FATAL_DIALOG_TITLE).c_str(), MB_OK | MB_ICONERROR);
#else
    run_and_wait({"osascript", "-e", osascript_statement(text)}, std::chrono::seconds(120));
#endif
  } catch (...) {
    // A dialog that cannot be shown leaves the message in the log and on stderr.
  }
#else
  (void)message;  // other systems show nothing
#endif
}

}  // namespace quilby
