/*
 * Answers the bank reconciliation requests: preparing a statement, finishing, undoing, history and
 * the report. Query values and bodies become native values first, so a malformed one is refused
 * before get_db is entered, and the database work is left to the view and reconciliation
 * functions. Prepare and report come whole or by window; only the whole report is streamed.
 */
#include "reconcile/reconcile_routes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/json_body.h"
#include "ledger/transaction_body.h"
#include "reconcile/finish_body.h"
#include "reconcile/reconcile_views.h"
#include "reconcile/reconciliations.h"
#include "vault/get_db.h"
#include "vault/streamed_answer.h"

namespace quilby {

namespace {

// With `limit` or an offset the lines come one window at a time; without, whole.
std::optional<LinesWindow> window_query(const Request& request) {
  if (!request.query_value("limit") && !request.query_value("offset") && !request.query_value("outstanding_offset")) {
    return std::nullopt;
  }
  const std::string offsets = " must be a whole number, 0 or more.";
  // The numbers are default, lowest and highest. A request with only offset=200 gets a window of
  // REPORT_PAGE_DEFAULT from 200, with the outstanding list starting at 0.
  return LinesWindow{
      bounded_query(request, "limit", REPORT_PAGE_DEFAULT, 1, REPORT_PAGE_MAX,
                    "limit must be a whole number from 1 to " + std::to_string(REPORT_PAGE_MAX) + "."),
      bounded_query(request, "offset", 0, 0, INT64_MAX, "offset" + offsets),
      bounded_query(request, "outstanding_offset", 0, 0, INT64_MAX, "outstanding_offset" + offsets)};
}

Answer prepare_reconciliation(Request& request) {
  const auto date = parse_iso_date(trimmed(request.query_value("statement_date").value_or("")));
  if (!date) throw bad_request("Invalid statement date — expected YYYY-MM-DD.");
  // An unreadable id names no account.
  const std::int64_t account_id = parse_whole_number(request.query_value("account_id").value_or("")).value_or(0);
  // Prepare uses only the offset and limit of the window, yet outstanding_offset alone is enough
  // to switch it to the paged answer.
  const std::optional<LinesWindow> window = window_query(request);
  return Answer::json(get_db([&](SQLite::Database& db) {
    return window ? prepare_statement_page(db, account_id, *date, *window) : prepare_statement(db, account_id, *date);
  }));
}

Answer finish_reconciliation_answer(Request& request) {
  const FinishInput input = read_finish_body(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return finish_reconciliation(db, input); });
  return Answer::success({{"id", id}});
}

Answer undo_reconciliation_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { undo_reconciliation(db, id); });
  return Answer::success();
}

Answer reconciliation_history_answer(Request& request) {
  std::optional<std::int64_t> account_id;
  // A blank account_id counts as none given and lists history across accounts. Other text that is
  // no whole number is refused, so a mistyped id does not quietly widen the list.
  if (auto text = request.query_value("account_id"); text && !trimmed(*text).empty()) {
    account_id = parse_whole_number(*text);
    if (!account_id) throw bad_request("Invalid account_id " + shown_value(*text) + ".");
  }
  return Answer::json(get_db([&](SQLite::Database& db) { return reconciliation_history(db, account_id); }));
}

Answer reconciliation_report_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  if (const std::optional<LinesWindow> window = window_query(request)) {
    return Answer::json(get_db([&](SQLite::Database& db) { return reconciliation_report_page(db, id, *window); }));
  }
  // Whole: streamed, since a reconciliation catching up on years clears many thousands of lines.
  auto parts = std::make_shared<ReconciliationReportParts>(id);
  // The callback runs after this handler has returned, so it shares ownership of the parts object,
  // which remembers its place between calls. Each call appends the next piece to out and returns
  // whether another follows.
  return streamed_answer([parts](SQLite::Database& db, std::string& out) { return parts->next(db, out); });
}

}  // namespace

void register_reconcile_routes(Router& r) {
  r.get("/api/reconcile/prepare",            "reconcile_prepare", prepare_reconciliation);
  r.post("/api/reconcile/finish",            "reconcile_finish",  finish_reconciliation_answer);
  r.post("/api/reconcile/<int:id>/undo",     "reconcile_undo",    undo_reconciliation_answer);
  r.get("/api/reconcile/history",            "reconcile_history", reconciliation_history_answer);
  r.get("/api/reconcile/<int:id>/report",    "reconcile_report",  reconciliation_report_answer);
}

}  // namespace quilby
