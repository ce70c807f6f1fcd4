// The last resort for an error nothing caught: it is logged at CRITICAL with
// its trace and shown in the fatal dialog before the process ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quilby {

// The dialog text naming the error and where the log is.
std::string unhandled_error_text(std::string_view type, std::string_view message,
                                 const std::filesystem::path& log_file);

// Installs the process-wide terminate handler that reports and aborts.
void install_unhandled_handler(const std::filesystem::path& log_file);

}  // namespace quilby
