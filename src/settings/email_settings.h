#pragma once
// The company's SMTP settings (columns of the profile row): reading them,
// the From address they resolve to, the settings object the browser sees
// (never the password), and checking and saving a change. Use the
// connection only under the database lock.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

inline constexpr std::array<std::string_view, 3> SMTP_SECURITY = {"tls", "ssl", "none"};
// The settings returned to the browser, in this order.
inline constexpr std::array<std::string_view, 6> EMAIL_FIELDS = {"smtp_host",     "smtp_port",  "smtp_security",
                                                                 "smtp_username", "email_from", "email_from_name"};
inline constexpr int DEFAULT_SMTP_PORT = 587;
// The password value that empties the stored one.
inline constexpr std::string_view CLEAR_PASSWORD = "-clear-";

struct EmailSettings {
  std::string host;      // trimmed
  int port = DEFAULT_SMTP_PORT;
  std::string security;  // trimmed, lower-cased, "tls" when unset
  std::string username;  // trimmed
  std::string password;  // as stored
  std::string from;      // trimmed
  std::string from_name; // trimmed
};

EmailSettings read_email_settings(SQLite::Database& db);

// email_from, else the user name when it is an address, else "".
std::string resolved_from(const EmailSettings& settings);
bool email_configured(const EmailSettings& settings);

// EMAIL_FIELDS as stored (port and security defaulted), has_password, configured.
Json email_settings_json(SQLite::Database& db);

// The columns a PUT body sets, checked in their fixed order; the first
// failing check throws its 400 Refusal. Writes nothing.
using EmailSettingsChange = std::vector<std::pair<std::string_view, Json>>;
EmailSettingsChange check_email_settings(const Json& body);

// Writes the change and its audit row on the caller's transaction.
void save_email_settings(SQLite::Database& db, const EmailSettingsChange& change);

}  // namespace quilby
