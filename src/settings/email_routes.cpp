/*
 * Serves the e-mail settings and the test message, and holds the body readers and the audit step
 * that go with sending mail. A settings change is checked before the database is used, so a
 * refused body writes nothing. A test message is sent first and recorded afterwards, which means a
 * failed send leaves no audit row.
 */
#include "settings/email_routes.h"

#include "books/audit.h"
#include "settings/email_sender.h"
#include "settings/email_settings.h"
#include "shell/pipeline.h"
#include "base/refusal.h"
#include "vault/get_db.h"
#include "vault/registry.h"
#include "vault/session_binding.h"

namespace quilby {

namespace {

constexpr const char* TEST_SUBJECT = "Quilby test email";
constexpr const char* TEST_TEXT = "This is a test email from Quilby. Your email settings work.";

Answer get_email_settings(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return email_settings_json(db); }));
}

Answer put_email_settings(Request& request) {
  const Json& parsed = request.body_json();
  // A malformed body becomes an empty change, which still stamps the profile row and writes an
  // audit row. A literal null is not replaced here and is refused by check_email_settings, whereas
  // email_body reads it as {}.
  const Json body = parsed.is_discarded() ? Json::object() : parsed;
  const EmailSettingsChange change = check_email_settings(body);
  get_db([&](SQLite::Database& db) { save_email_settings(db, change); });
  return Answer::success();
}

Answer send_test_email(Request& request) {
  std::string to = email_body_text(email_body(request), "to");
  // Without a recipient the test goes to the company's own From address. If that is empty too,
  // send_email refuses with the message that e-mail is not set up, because email_configured needs
  // a From address.
  if (to.empty()) to = get_db([](SQLite::Database& db) { return resolved_from(read_email_settings(db)); });
  send_email(to, TEST_SUBJECT, TEST_TEXT);
  record_sent_email(0, "Sent test email to " + to);
  return Answer::success({{"to", to}});
}

}  // namespace

Json email_body(const Request& request) {
  const Json& parsed = request.body_json();
  if (parsed.is_discarded() || parsed.is_null()) return Json::object();
  if (!parsed.is_object()) throw bad_request("Invalid request body.");
  return parsed;
}

std::string email_body_text(const Json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request("The field " + std::string(key) + " must be text.");
  return trim_name(it->get<std::string>());
}

void record_sent_email(std::int64_t entity_id, const std::string& summary, const Json& detail) {
  // This comes after the send, so the database lock is not held while the mail server is being
  // talked to.
  begin_writing_part();
  get_db([&](SQLite::Database& db) { audit(db, "create", "email", entity_id, summary, detail); });
}

void register_email_routes(Router& r) {
  r.get("/api/email-settings",       "get_email_settings", get_email_settings);
  r.put("/api/email-settings",       "put_email_settings", with_db_binding(put_email_settings));
  r.post("/api/email-settings/test", "email_test",         send_test_email);
}

}  // namespace quilby
