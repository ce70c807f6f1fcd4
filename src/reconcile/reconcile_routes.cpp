#include "reconcile/reconcile_routes.h"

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

namespace quilby {

namespace {

Answer prepare_reconciliation(Request& request) {
  const auto date = parse_iso_date(trimmed(request.query_value("statement_date").value_or("")));
  if (!date) throw bad_request("Invalid statement date — expected YYYY-MM-DD.");
  // An unreadable id names no account.
  const std::int64_t account_id = parse_whole_number(request.query_value("account_id").value_or("")).value_or(0);
  return Answer::json(get_db([&](SQLite::Database& db) { return prepare_statement(db, account_id, *date); }));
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
  if (auto text = request.query_value("account_id"); text && !trimmed(*text).empty()) {
    account_id = parse_whole_number(*text);
    if (!account_id) throw bad_request("Invalid account_id " + shown_value(*text) + ".");
  }
  return Answer::json(get_db([&](SQLite::Database& db) { return reconciliation_history(db, account_id); }));
}

Answer reconciliation_report_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return reconciliation_report(db, id); }));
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
