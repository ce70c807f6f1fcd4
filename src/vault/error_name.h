#pragma once
// The readable type name of an exception, for log lines and the messages
// that name the error: "system_error", "IntegrityCheckFailed".

#include <exception>
#include <string>

namespace quilby {

std::string error_name(const std::exception& error);

}  // namespace quilby
