// The native "could not start" box for a user without a console: a message
// box on Windows, an osascript dialog on macOS, nothing elsewhere. The text
// building is plain functions; fatal_dialog() never fails.
#pragma once

#include <string>
#include <string_view>

namespace quilby {

inline constexpr const char* FATAL_DIALOG_TITLE = "Quilby could not start";

// The message cut to its first 1,500 characters (whole UTF-8 characters).
std::string fatal_dialog_text(std::string_view message);

// The one AppleScript statement that shows the text.
std::string osascript_statement(std::string_view text);

// Shows the message when there is no console; any failure is ignored.
void fatal_dialog(std::string_view message);

}  // namespace quilby
