#pragma once
// Fetching the update manifest over HTTPS (or plain HTTP to this computer
// only) with libcurl: certificate checked, 6-second time-out, at most 65,536
// bytes read, nothing about the user sent beyond the User-Agent. Safe from
// any thread.

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/json.h"

namespace quilby {

inline constexpr long UPDATE_TIMEOUT_SECONDS = 6;
inline constexpr std::size_t MANIFEST_MAX_BYTES = 65536;

// The answer is not a manifest: not allowed, a status other than 200 that is
// no error, not UTF-8, not JSON.
class ManifestUnreadable : public std::runtime_error {
 public:
  ManifestUnreadable(std::string kind, const std::string& message)
      : std::runtime_error(message), kind_(std::move(kind)) {}
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

// No manifest to be had: no connection, a time-out, a refused certificate,
// an error status (400 and above), a redirect to another scheme.
class ManifestUnreachable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// https:// (any case), or http:// to 127.0.0.1, localhost, ::1 or [::1].
bool update_url_is_allowed(std::string_view url);

Json fetch_manifest(const std::string& url, const std::string& app_version);

}  // namespace quilby
