// The error for a company database whose contents cannot be used or converted
// safely; its message is shown to the user when the unlock fails.
#pragma once

#include <stdexcept>
#include <string>

namespace quilby {

class DatabaseCorruptError : public std::runtime_error {
 public:
  explicit DatabaseCorruptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quilby
