// The one error type for a refusal of the user's request: an HTTP status, the
// sentence shown to the user and an optional machine-readable code. The
// request pipeline turns it into the JSON error answer; nothing else does.
#pragma once

#include <stdexcept>
#include <string>

namespace quilby {

class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& message, std::string code = {})
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  int status() const { return status_; }
  const std::string& code() const { return code_; }

 private:
  int status_;
  std::string code_;
};

// Shorthands for the statuses domain code refuses with.
inline Refusal bad_request(const std::string& message) { return Refusal(400, message); }
inline Refusal not_found(const std::string& message) { return Refusal(404, message); }
inline Refusal conflict(const std::string& message, std::string code = {}) {
  return Refusal(409, message, std::move(code));
}

}  // namespace quilby
