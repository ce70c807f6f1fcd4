/*
 * Moves the SMTP settings between the profile row and the rest of the program. Reading is lenient:
 * unusable stored values fall back to defaults or empty text. Writing is strict:
 * check_email_settings turns a request body into a list of columns and values or refuses it, and
 * save_email_settings writes that list unchecked, so it must be given only a list that passed the
 * check.
 */
#include "settings/email_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "settings/profile.h"
#include "base/refusal.h"
#include "base/text.h"
#include "vault/registry.h"

namespace quilby {

namespace {

constexpr const char* PORT_MESSAGE =
    "The port must be a number between 1 and 65535 (587 for TLS, 465 for SSL are the usual ones).";
constexpr const char* SECURITY_MESSAGE = "Security must be one of: tls, ssl, none.";

// A missing column, a null and a number all read as "", so callers need no checks of their own.
std::string stored_text(const Json& profile, const char* column) {
  const auto it = profile.find(column);
  if (it == profile.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Text members trimmed; null reads as ''; anything else is refused.
std::string text_member(const Json& value, std::string_view field) {
  if (value.is_null()) return {};
  if (!value.is_string()) throw bad_request("The field " + std::string(field) + " must be text.");
  return trim_name(value.get<std::string>());
}

// A whole number from 1 to 65535, as a number or as its digits in text.
int port_member(const Json& value) {
  std::int64_t port = 0;
  if (value.is_number_integer()) {
    // A large unsigned number may not fit the signed type, so it becomes 0 and fails the range
    // check at the end.
    port = value.is_number_unsigned() && value.get<std::uint64_t>() > 65535 ? 0 : value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 587.0 passes and 587.5 does not. The range is tested before the cast because converting a
    // double that does not fit an integer is undefined; NaN fails the first comparison.
    if (std::trunc(number) != number || number < 1 || number > 65535) throw bad_request(PORT_MESSAGE);
    port = static_cast<std::int64_t>(number);
  } else if (value.is_string()) {
    const std::string text = trim_name(value.get<std::string>());
    // std::from_chars takes no leading plus, so one is skipped: "+587" gives 587. Parsing must
    // reach the end of the text, which refuses "587x", and a number too long for 64 bits comes
    // back as an error.
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) throw bad_request(PORT_MESSAGE);
  } else {
    throw bad_request(PORT_MESSAGE);
  }
  if (port < 1 || port > 65535) throw bad_request(PORT_MESSAGE);
  return static_cast<int>(port);
}

}  // namespace

EmailSettings read_email_settings(SQLite::Database& db) {
  const Json profile = read_profile(db);
  EmailSettings settings;
  settings.host = trim_name(stored_text(profile, "smtp_host"));
  const auto port = profile.find("smtp_port");
  // A stored port that is not an integer from 1 to 65535 is ignored, leaving the default of 587.
  if (port != profile.end() && port->is_number_integer() && port->get<std::int64_t>() > 0 &&
      port->get<std::int64_t>() <= 65535) {
    settings.port = static_cast<int>(port->get<std::int64_t>());
  }
  settings.security = ascii_lower(trim_name(stored_text(profile, "smtp_security")));
  if (settings.security.empty()) settings.security = "tls";
  settings.username = trim_name(stored_text(profile, "smtp_username"));
  // The password is the one text not trimmed, since spaces may belong to it.
  settings.password = stored_text(profile, "smtp_password");
  settings.from = trim_name(stored_text(profile, "email_from"));
  settings.from_name = trim_name(stored_text(profile, "email_from_name"));
  return settings;
}

std::string resolved_from(const EmailSettings& settings) {
  if (!settings.from.empty()) return settings.from;
  if (settings.username.find('@') != std::string::npos) return settings.username;
  return {};
}

// A host and a From address are enough; user name and password may be empty, for servers that need
// no login.
bool email_configured(const EmailSettings& settings) { return !settings.host.empty() && !resolved_from(settings).empty(); }

Json email_settings_json(SQLite::Database& db) {
  const Json profile = read_profile(db);
  const EmailSettings settings = read_email_settings(db);
  Json answer = Json::object();
  for (std::string_view field : EMAIL_FIELDS) answer[std::string(field)] = stored_text(profile, std::string(field).c_str());
  // Replaces the "" that the loop stored for the port, because stored_text gives nothing for a
  // number.
  answer["smtp_port"] = settings.port;
  const std::string security = stored_text(profile, "smtp_security");
  answer["smtp_security"] = security.empty() ? "tls" : security;
  // The browser learns only whether a password exists.
  answer["has_password"] = !settings.password.empty();
  answer["configured"] = email_configured(settings);
  return answer;
}

// Only members present in the body enter the change, so absent ones keep their stored value. The
// column names come from the literals here, not from the body, which is what lets
// save_email_settings join them into its SQL.
EmailSettingsChange check_email_settings(const Json& body) {
  if (!body.is_object()) throw bad_request("Invalid request body.");
  EmailSettingsChange change;
  const auto member = [&](const char* key) { return body.find(key); };
  if (auto it = member("smtp_host"); it != body.end()) change.emplace_back("smtp_host", text_member(*it, "smtp_host"));
  if (auto it = member("smtp_port"); it != body.end()) change.emplace_back("smtp_port", port_member(*it));
  if (auto it = member("smtp_security"); it != body.end()) {
    // Unlike the other text members, null is refused here, and so is empty text, because it is not
    // in SMTP_SECURITY.
    if (!it->is_string()) throw bad_request(SECURITY_MESSAGE);
    const std::string security = ascii_lower(trim_name(it->get<std::string>()));
    if (std::find(SMTP_SECURITY.begin(), SMTP_SECURITY.end(), security) == SMTP_SECURITY.end()) {
      throw bad_request(SECURITY_MESSAGE);
    }
    change.emplace_back("smtp_security", security);
  }
  if (auto it = member("smtp_username"); it != body.end()) {
    change.emplace_back("smtp_username", text_member(*it, "smtp_username"));
  }
  if (auto it = member("email_from"); it != body.end()) {
    const std::string from = text_member(*it, "email_from");
    // Empty text is accepted and clears the address, after which resolved_from falls back to the
    // user name.
    if (!from.empty() && from.find('@') == std::string::npos) {
      throw bad_request("\"" + from + "\" does not look like an email address.");
    }
    change.emplace_back("email_from", from);
  }
  if (auto it = member("email_from_name"); it != body.end()) {
    change.emplace_back("email_from_name", text_member(*it, "email_from_name"));
  }
  // Absent, empty or not text keeps the stored password, so the browser can
  // save the rest without ever knowing it.
  if (auto it = member("smtp_password"); it != body.end() && it->is_string() && !it->get<std::string>().empty()) {
    change.emplace_back("smtp_password", it->get<std::string>() == CLEAR_PASSWORD ? std::string() : it->get<std::string>());
  }
  return change;
}

void save_email_settings(SQLite::Database& db, const EmailSettingsChange& change) {
  // Makes sure the row exists, as the UPDATE would otherwise change nothing without any error.
  db.exec("INSERT OR IGNORE INTO company_profile (id) VALUES (1)");
  // Starting with updated_at keeps the statement valid for an empty change. A new host and port
  // give "SET updated_at = datetime('now'), smtp_host = ?, smtp_port = ?".
  std::string sql = "UPDATE company_profile SET updated_at = datetime('now')";
  for (const auto& [column, value] : change) sql += ", " + std::string(column) + " = ?";
  SQLite::Statement update(db, sql + " WHERE id = 1");
  int index = 1;
  // Must walk the change in the same order as the loop that wrote the placeholders; SQLite numbers
  // them from 1.
  for (const auto& [column, value] : change) {
    if (value.is_number_integer()) update.bind(index++, value.get<std::int64_t>());
    else update.bind(index++, value.get<std::string>());
  }
  update.exec();
  audit(db, "update", "email_settings", 1, "Updated email (SMTP) settings");
}

}  // namespace quilby
