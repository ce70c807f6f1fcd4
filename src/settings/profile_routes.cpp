/*
 * Answers requests to read and to save the company profile. Reading combines the database row with
 * the active company's name. Saving runs the checks first and opens the database for writing only
 * when they pass, then reports the rename.
 */
#include "settings/profile_routes.h"

#include "base/refusal.h"
#include "settings/profile.h"
#include "vault/active_company.h"
#include "vault/get_db.h"
#include "vault/session_binding.h"

namespace quilby {
namespace {

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// A missing or malformed body is an empty object; JSON of another shape is refused.
Json profile_body(const Request& request) {
  const Json& parsed = request.body_json();
  if (parsed.is_discarded() || parsed.is_null()) return Json::object();
  if (!parsed.is_object()) throw bad_request("Invalid request body.");
  return parsed;
}

Answer get_profile(Request&) {
  Json profile = get_db([](SQLite::Database& db) { return read_profile(db); });
  // read_profile returns every column of a stored row, so this one must be taken out before
  // answering; erase does nothing when it is absent.
  profile.erase("smtp_password");
  profile["name"] = get_active_company().value("name", "");
  return Answer::json(profile);
}

Answer put_profile(Request& request) {
  const Json body = profile_body(request);
  // Fetched once, so that the check and the save work on the same company.
  const std::string company_id = get_active_id();
  const ProfileChange change = check_profile_change(body, company_id);
  const ProfileSaved saved =
      get_db([&](SQLite::Database& db) { return save_profile_change(db, change, company_id); });
  return Answer::success({{"name", text_or_null(saved.name)}, {"renamed_from", text_or_null(saved.renamed_from)}});
}

}  // namespace

void register_settings_routes(Router& r) {
  r.get("/api/company/profile",  "company_profile",        get_profile);
  r.put("/api/company/profile",  "update_company_profile", with_db_binding(put_profile));
}

}  // namespace quilby
