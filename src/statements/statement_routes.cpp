/*
 * Answers the account detail and dashboard requests. Each handler first reads and checks its
 * parameters, then does its database work inside get_db or a streamed answer, and a bad parameter
 * leaves as a thrown refusal. The account detail has two forms, a single window as JSON or the
 * whole period in parts.
 */
#include "statements/statement_routes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "statements/account_detail.h"
#include "statements/account_detail_page.h"
#include "statements/dashboard.h"
#include "statements/statement_query.h"
#include "vault/get_db.h"
#include "vault/streamed_answer.h"

namespace quilby {

namespace {

// With `limit` or `offset` the lines come one window at a time; without, whole.
std::optional<DetailWindow> window_query(const Request& request) {
  if (!request.query_value("limit") && !request.query_value("offset")) return std::nullopt;
  return DetailWindow{
      bounded_query(request, "limit", DETAIL_PAGE_DEFAULT, 1, DETAIL_PAGE_MAX,
                    "limit must be a whole number from 1 to " + std::to_string(DETAIL_PAGE_MAX) + "."),
      bounded_query(request, "offset", 0, 0, INT64_MAX, "offset must be a whole number, 0 or more.")};
}

Answer get_account_detail(Request& request) {
  // A missing id is read as empty text, so it meets the same refusal as one that does not parse.
  const std::optional<std::int64_t> account_id =
      parse_whole_number(request.query_value("account_id").value_or(""));
  if (!account_id) throw bad_request("account_id required");
  const EntryFilter period = period_query(request);
  if (const std::optional<DetailWindow> window = window_query(request)) {
    return Answer::json(
        get_db([&](SQLite::Database& db) { return account_detail_page_json(db, *account_id, period, *window); }));
  }
  // The whole period: streamed, since a busy account's history runs to many megabytes.
  auto parts = std::make_shared<AccountDetailParts>(*account_id, period);
  return streamed_answer([parts](SQLite::Database& db, std::string& out) { return parts->next(db, out); });
}

Answer get_dashboard(Request& request) {
  // An id that is no whole number names no bank account, so the stored or first one is shown.
  const std::optional<std::int64_t> account_id =
      parse_whole_number(request.query_value("account_id").value_or(""));
  const std::string today = today_iso();
  // The report is read and turned into JSON within one get_db call, which gives dashboard the
  // transaction it expects.
  return Answer::json(get_db([&](SQLite::Database& db) { return dashboard_json(dashboard(db, account_id, today)); }));
}

Answer post_dashboard_account(Request& request) {
  const Json body = request.json();
  const auto field = body.find("account_id");
  // A missing field and a value that is no whole number both end up empty and get the same 400.
  const std::optional<std::int64_t> account_id = field == body.end() ? std::nullopt : whole_number(*field);
  if (!account_id) throw bad_request("An account_id is required.");
  // A refusal thrown for an account that is not an active bank account passes through here, so
  // success is answered only after the choice is stored.
  get_db([&](SQLite::Database& db) { set_dashboard_account(db, *account_id); });
  return Answer::success();
}

}  // namespace

void register_statement_routes(Router& r) {
  r.get("/api/reports/account-detail",   "account_detail",        get_account_detail);
  r.get("/api/dashboard",                "dashboard",             get_dashboard);
  r.post("/api/dashboard/account",       "set_dashboard_account", post_dashboard_account);
}

}  // namespace quilby
