/*
 * Serves budgets and their figures over HTTP. Each handler takes its id or body from the request,
 * does its database work inside one get_db callback and shapes the JSON answer. Amounts leave as
 * money values through from_cents, and those sent in become cents in budget_figures_input.
 */
#include "ledger/budget_routes.h"

#include "ledger/budgets.h"
#include "ledger/json_body.h"
#include "base/refusal.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// Leaves out created_at, which only the list answer adds.
Json budget_json(const Budget& b) {
  return {{"id", b.id}, {"name", b.name}, {"fiscal_year", b.fiscal_year}, {"property_tag", b.property_tag}};
}

Answer list_budgets_answer(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) {
    Json list = Json::array();
    for (const Budget& budget : list_budgets(db)) {
      Json row = budget_json(budget);
      row["created_at"] = budget.created_at;
      list.push_back(row);
    }
    return list;
  }));
}

Answer create_budget_answer(Request& request) {
  // Parsed outside get_db, so a bad body is refused before the database is asked for.
  const Budget budget = budget_input(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_budget(db, budget); });
  return Answer::success({{"id", id}});
}

Answer delete_budget_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_budget(db, id); });
  return Answer::success();
}

Answer budget_lines_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) {
    Json lines = Json::array();
    for (const BudgetFigure& f : budget_figures(db, id)) {
      lines.push_back({{"account_id", f.account_id}, {"period", f.period}, {"amount", from_cents(f.amount)}});
    }
    // The dereference needs an existing budget: budget_figures above throws for an unknown id, so
    // that call has to stay first.
    return Json{{"budget", budget_json(*find_budget(db, id))}, {"lines", lines}};
  }));
}

Answer replace_budget_lines_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const Json body = object_body(request);
  const std::size_t stored = get_db([&](SQLite::Database& db) {
    // replace_budget_figures makes the same check, but its arguments are evaluated first; without
    // this line an unknown budget with a bad list would answer 400 instead of 404.
    if (!find_budget(db, id)) throw not_found("Budget not found.");
    // A missing "lines" becomes null and is refused as not a list, whereas an empty list is
    // accepted and clears the budget's figures.
    return replace_budget_figures(db, id, budget_figures_input(db, body.value("lines", Json())));
  });
  return Answer::success({{"lines", stored}});
}

}  // namespace

void register_budget_routes(Router& r) {
  r.get("/api/budgets",                 "list_budgets",         list_budgets_answer);
  r.post("/api/budgets",                "create_budget",        create_budget_answer);
  r.del("/api/budgets/<int:id>",        "delete_budget",        delete_budget_answer);
  r.get("/api/budgets/<int:id>/lines",  "get_budget_lines",     budget_lines_answer);
  r.put("/api/budgets/<int:id>/lines",  "replace_budget_lines", replace_budget_lines_answer);
}

}  // namespace quilby
