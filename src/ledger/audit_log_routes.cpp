/*
 * Answers the audit log requests: a filtered page of rows, the entity names for the filter, and
 * one full row. Filters are checked and normalised before get_db is called, so the query receives
 * either an empty value or a parsed one.
 */
#include <SQLiteCpp/Database.h>

#include "base/refusal.h"
#include "books/dates.h"
#include "ledger/audit_log.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "ledger/journal_handlers.h"
#include "ledger/list_limit.h"
#include "vault/get_db.h"

namespace quilby::detail {

namespace {

std::string filter_date(const Request& request, const char* key, const char* label) {
  const std::string text = trimmed(request.query_value(key).value_or(""));
  // A missing or blank date stays empty, which the query takes as no bound on that side.
  if (text.empty()) return text;
  if (auto date = parse_iso_date(text)) return *date;
  throw bad_request(std::string("Invalid ") + label + " date — expected YYYY-MM-DD.");
}

}  // namespace

Answer list_audit_log(Request& request) {
  // The fields are filled in this order, so a bad start date is reported before a bad end date,
  // and both before a bad offset.
  AuditFilter filter{.limit = list_limit(request.query_value("limit")),
                     .offset = 0,
                     .entity = trimmed(request.query_value("entity").value_or("")),
                     .start = filter_date(request, "start", "start"),
                     .end = filter_date(request, "end", "end")};
  // Without an offset the listing starts at the newest row; an empty or negative one is checked
  // here too.
  if (const auto offset = request.query_value("offset")) {
    const std::optional<std::int64_t> number = parse_whole_number(*offset);
    if (!number || *number < 0) throw bad_request("offset must be a whole number, 0 or more.");
    filter.offset = *number;
  }
  return Answer::json(get_db([&](SQLite::Database& db) { return list_audit_rows(db, filter); }));
}

Answer list_audit_entities(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return audit_entities(db); }));
}

Answer get_audit_row(Request& request) {
  const std::int64_t id = request.int_param("id");
  std::optional<Json> row = get_db([&](SQLite::Database& db) { return find_audit_row(db, id); });
  if (!row) throw not_found("Not found");
  return Answer::json(*row);
}

}  // namespace quilby::detail
