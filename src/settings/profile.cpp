/*
 * Reads the single company profile row as JSON and saves changes to it in two steps.
 * check_profile_change turns a request body into a ProfileChange, and save_profile_change writes
 * the columns, renames the company in the registry and adds the audit rows. The database work
 * belongs to the caller's transaction, but the registry lies outside it. A rename is therefore
 * reversed by a second rename, either here when an audit write throws or through the action left
 * on the request's undo_outside_db list.
 */
#include "settings/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "settings/display_dates.h"
#include "settings/logo_data.h"
#include "shell/log.h"
#include "shell/request_context.h"
#include "vault/error_name.h"
#include "vault/registry.h"

namespace quilby {
namespace {

Json column_value(const SQLite::Column& column) {
  if (column.isInteger()) return column.getInt64();
  if (column.isFloat()) return column.getDouble();
  if (column.isNull()) return nullptr;
  return column.getString();
}

Json default_profile() {
  Json profile = Json::object();
  for (std::string_view field : PROFILE_TEXT_FIELDS) profile[std::string(field)] = "";
  profile["logo_data"] = "";
  profile["date_format"] = DEFAULT_DATE_FORMAT;
  profile["segment_required"] = 0;
  return profile;
}

// Null reads as the empty text; any other non-text value is refused rather than guessed at.
std::string text_member(const Json& value, std::string_view field) {
  if (value.is_null()) return {};
  if (!value.is_string()) throw bad_request("The field " + std::string(field) + " must be text.");
  return trim_name(value.get<std::string>());
}

// Truthiness as JSON clients mean it; a text flag reads the words a form sends.
bool true_like(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return value.get<double>() != 0.0;
    case Json::value_t::string: {
      const std::string word = ascii_lower(trim_name(value.get<std::string>()));
      // Every other word counts as true: "No" gives false, while "0.0" gives true.
      return !(word.empty() || word == "0" || word == "false" || word == "no" || word == "off");
    }
    case Json::value_t::array:
    case Json::value_t::object: return !value.empty();
    // Null ends up here, so a null segment_required is stored as 0.
    default: return false;
  }
}

std::string unsupported_format_message(const Json& value) {
  std::string shown = value.is_string() ? "'" + value.get<std::string>() + "'" : value.dump();
  std::string choices;
  for (std::string_view format : DATE_FORMATS) choices += (choices.empty() ? "" : ", ") + std::string(format);
  return "Unsupported date format " + shown + ". Choose one of: " + choices + ".";
}

void bind_value(SQLite::Statement& statement, int index, const Json& value) {
  // Unsigned numbers pass this test as well. Whatever is not an integer must be text, since
  // get<std::string> throws on other types.
  if (value.is_number_integer()) {
    statement.bind(index, value.get<std::int64_t>());
  } else {
    statement.bind(index, value.get<std::string>());
  }
}

void update_columns(SQLite::Database& db, const ProfileChange& change) {
  std::string sql = "UPDATE company_profile SET ";
  // Column names cannot be bound as parameters, so they are joined into the statement; the values
  // are bound below in the same order. Phone and date_format give "SET phone = ?, date_format = ?,
  // updated_at = ...", where updated_at also takes up the trailing comma.
  for (const auto& [column, value] : change.columns) sql += std::string(column) + " = ?, ";
  sql += "updated_at = datetime('now') WHERE id = 1";
  SQLite::Statement update(db, sql);
  int index = 1;
  for (const auto& [column, value] : change.columns) bind_value(update, index++, value);
  update.exec();
}

// Turning the exception into a Refusal ends the save before any audit row is written; the column
// updates already made are left to the caller's rollback.
std::optional<std::string> rename_in_registry(const std::string& company_id, const std::string& name) {
  try {
    return rename_company(company_id, name);
  } catch (const std::exception& error) {
    const std::string described = error_name(error) + ": " + error.what();
    log()->error("Could not rewrite companies.json during rename: {}", described);
    throw Refusal(500, "The company profile could not be renamed (" + described + "). No changes were saved.");
  }
}

void audit_rename(SQLite::Database& db, const std::string& company_id, const std::string& from,
                  const std::string& to) {
  audit(db, "rename", "company", std::nullopt, "Renamed company \"" + from + "\" to \"" + to + "\"",
        Json{{"from", from}, {"to", to}});
  // The company's id is text, which the audit append does not take; the column keeps text as it is.
  SQLite::Statement set_id(db, "UPDATE audit_log SET entity_id = ? WHERE id = ?");
  // The row is found by the connection's last insert, so no other insert may come between the
  // audit call and this point.
  set_id.bind(1, company_id);
  set_id.bind(2, db.getLastInsertRowid());
  set_id.exec();
}

}  // namespace

Json read_profile(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT * FROM company_profile WHERE id = 1");
  if (!query.executeStep()) return default_profile();
  Json profile = Json::object();
  for (int i = 0; i < query.getColumnCount(); ++i) profile[query.getColumnName(i)] = column_value(query.getColumn(i));
  return profile;
}

ProfileChange check_profile_change(const Json& body, const std::string& company_id) {
  ProfileChange change;
  if (auto it = body.find("company_name"); it != body.end()) {
    const std::string target = text_member(*it, "company_name");
    // A blank name renames nothing, yet the loop below still stores it as the printed name.
    if (!target.empty()) {
      if (auto refusal = rename_company_precheck(company_id, target)) throw bad_request(*refusal);
      change.rename_to = target;
    }
  }
  // Only these names are picked from the body and other members are ignored. An absent field keeps
  // its stored value, while null clears it.
  for (std::string_view field : PROFILE_TEXT_FIELDS) {
    if (auto it = body.find(std::string(field)); it != body.end()) {
      change.columns.emplace_back(field, text_member(*it, field));
    }
  }
  if (auto it = body.find("date_format"); it != body.end()) {
    // The type test has to come first, because get<std::string> throws its own error on anything
    // but text.
    if (!it->is_string() || !is_date_format(it->get<std::string>())) throw bad_request(unsupported_format_message(*it));
    change.columns.emplace_back("date_format", *it);
  }
  if (auto it = body.find("segment_required"); it != body.end()) {
    change.columns.emplace_back("segment_required", true_like(*it) ? 1 : 0);
  }
  if (auto it = body.find("logo_data"); it != body.end()) {
    if (auto refusal = logo_refusal(*it)) throw bad_request(*refusal);
    change.columns.emplace_back("logo_data", *it);
  }
  return change;
}

ProfileSaved save_profile_change(SQLite::Database& db, const ProfileChange& change, const std::string& company_id) {
  // An UPDATE on a missing row changes nothing and reports no error, so row 1 must exist first.
  db.exec("INSERT OR IGNORE INTO company_profile (id) VALUES (1)");
  // The columns go before the rename, so a failing UPDATE throws while the registry is still
  // untouched.
  if (!change.columns.empty()) update_columns(db, change);
  ProfileSaved saved;
  if (change.rename_to) {
    saved.name = change.rename_to;
    // Stays empty when the registry name did not change; the rename audit, the restore and the
    // undo action below all depend on it.
    saved.renamed_from = rename_in_registry(company_id, *change.rename_to);
  }
  try {
    if (saved.renamed_from) audit_rename(db, company_id, *saved.renamed_from, *change.rename_to);
    audit(db, "update", "company_profile", 1, "Updated company profile");
  } catch (...) {
    // The rows roll back with the caller's transaction; the registry has to be put back by hand.
    if (saved.renamed_from) {
      // A failed restore is logged and goes no further, so the error rethrown below is still the
      // one that stopped the save.
      try {
        rename_company(company_id, *saved.renamed_from);
      } catch (const std::exception& error) {
        log()->critical("Could not restore the company name \"{}\" in companies.json: {}", *saved.renamed_from,
                        error.what());
      }
    }
    throw;
  }
  // Queued only once the audit rows are written, since the catch block above has already restored
  // the name for earlier failures. The lambda copies the id and old name because it outlives this
  // call.
  if (RequestContext* request = current_request(); request && saved.renamed_from) {
    request->undo_outside_db.push_back(
        [company_id, name = *saved.renamed_from] { rename_company(company_id, name); });
  }
  return saved;
}

}  // namespace quilby
