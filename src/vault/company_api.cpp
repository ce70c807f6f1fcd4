/*
 * Answers the registry's JSON requests without opening a company itself. Adding and switching
 * reply 409 with the page to go to, where the password is given. The list marks the active entry,
 * and the info joins the registry's entry with three settings read from the company's own
 * database.
 */
#include "vault/company_api.h"

#include <set>

#include "vault/active_company.h"
#include "vault/get_db.h"
#include "vault/registry.h"

namespace quilby {
namespace {

const std::set<std::string> DATE_FORMATS = {"YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY", "Mon DD, YYYY"};

struct ProfileSummary {
  std::string date_format = "YYYY-MM-DD";
  std::string country;
  bool segment_required = false;
};

// Any failure (no profile row, an older layout) leaves the defaults.
ProfileSummary read_profile_summary() {
  ProfileSummary summary;
  try {
    get_db([&](SQLite::Database& db) {
      // All columns are fetched and matched by name, so a column the table lacks keeps its default
      // instead of failing the whole statement.
      SQLite::Statement row(db, "SELECT * FROM company_profile LIMIT 1");
      if (!row.executeStep()) return;
      // Filled apart and handed over only after the last column, so an exception midway cannot
      // leave a half-read summary.
      ProfileSummary read;
      for (int i = 0; i < row.getColumnCount(); ++i) {
        const std::string column = row.getColumnName(i);
        const SQLite::Column value = row.getColumn(i);
        if (column == "date_format" && DATE_FORMATS.count(value.getString())) read.date_format = value.getString();
        if (column == "country" && !value.isNull()) read.country = value.getString();
        if (column == "segment_required") read.segment_required = value.getInt64() != 0;
      }
      summary = read;
    });
  } catch (const std::exception&) {
  }
  return summary;
}

}  // namespace

Answer list_companies(Request&) {
  const std::string active = get_active_id();
  Json companies = load_companies();
  for (Json& company : companies) {
    if (company.is_object()) company["active"] = company.value("id", "") == active;
  }
  return Answer::json(companies);
}

Answer add_company_via_api(Request&) { return Answer::json(Json{{"redirect", "/create"}}, 409); }

Answer switch_company(Request& request) {
  const Json& body = request.body_json();
  // An empty body passes here and is answered below as an unknown database.
  if (body.is_discarded() && !request.body.empty()) return Answer::json(Json{{"error", "Invalid JSON body."}}, 400);
  // Read as Json, not as text, so an id such as 7 gets the 400 below instead of a type error.
  const Json id = body.is_object() ? body.value("id", Json()) : Json();
  if (!id.is_string() || !company_by_id(id.get<std::string>())) {
    return Answer::json(Json{{"error", "Unknown database"}}, 400);
  }
  return Answer::json(Json{{"redirect", "/unlock/" + id.get<std::string>()}}, 409);
}

Answer company_info(Request&) {
  Json info = get_active_company();
  const ProfileSummary profile = read_profile_summary();
  info["date_format"] = profile.date_format;
  info["country"] = profile.country;
  info["segment_required"] = profile.segment_required;
  return Answer::json(info);
}

}  // namespace quilby
