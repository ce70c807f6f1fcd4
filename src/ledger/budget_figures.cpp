/*
 * Reads, checks and replaces the figures of one budget. budget_figures_input turns the request's
 * list into typed figures and only reads the database; replace_budget_figures deletes the stored
 * set and inserts the new one. The replacement relies on the caller's transaction, since a failure
 * between the delete and the last insert would otherwise leave the budget with part of its
 * figures.
 */
#include "ledger/budgets.h"

#include <set>
#include <utility>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "base/refusal.h"

namespace quilby {

namespace {

constexpr int LAST_PERIOD = 12;

void require_budget(SQLite::Database& db, std::int64_t id) {
  if (!find_budget(db, id)) throw not_found("Budget not found.");
}

bool account_exists(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT 1 FROM accounts WHERE id = ?");
  query.bind(1, id);
  return query.executeStep();
}

// "Budget line 3 (account 12)": the element by its place in the list, counted from 1.
std::string element_name(std::size_t index, const Json& element) {
  std::string name = "Budget line " + std::to_string(index + 1);
  const auto account = element.is_object() ? element.find("account_id") : element.end();
  if (element.is_object() && account != element.end() && !account->is_null()) {
    // dump() would put quotes around a text id, so text is taken as it stands.
    name += " (account " + (account->is_string() ? account->get<std::string>() : account->dump()) + ")";
  }
  return name;
}

Cents element_amount(std::size_t index, const Json& element) {
  // A missing amount and an element that is not an object both reach to_cents as null, so that
  // function decides what they count as.
  const Json amount = element.is_object() ? element.value("amount", Json()) : Json();
  try {
    return to_cents(amount);
  } catch (const AmountTooLarge& refusal) {
    throw bad_request(element_name(index, element) + ": " + refusal.what());
  } catch (const Refusal&) {
    throw bad_request(element_name(index, element) + ": " + amount.dump() + " is not a money amount.");
  }
}

}  // namespace

std::vector<BudgetFigure> budget_figures(SQLite::Database& db, std::int64_t id) {
  require_budget(db, id);
  SQLite::Statement query(db, "SELECT account_id, period, amount FROM budget_lines WHERE budget_id = ? ORDER BY id");
  query.bind(1, id);
  std::vector<BudgetFigure> figures;
  while (query.executeStep()) {
    figures.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getInt(), query.getColumn(2).getInt64()});
  }
  return figures;
}

std::vector<BudgetFigure> budget_figures_input(SQLite::Database& db, const Json& lines) {
  if (!lines.is_array()) throw bad_request("The budget lines must be a list.");
  std::vector<BudgetFigure> figures;
  std::set<std::pair<std::int64_t, int>> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& element = lines[i];
    // Read before the skips below, so an amount that is not money refuses the list even when the
    // element has no usable account.
    const Cents amount = element_amount(i, element);
    if (amount == 0 || !element.is_object()) continue;
    const std::optional<std::int64_t> account = whole_number(element.value("account_id", Json()));
    const Json period_value = element.value("period", Json(0));
    // The default of value() covers only a missing key; an explicit null comes through as null and
    // is turned into period 0, the whole year, here.
    const std::optional<std::int64_t> period = whole_number(period_value.is_null() ? Json(0) : period_value);
    // The range test also makes the casts to int below lossless. An element with period 13 is
    // dropped here, before its account is looked up.
    if (!account || !period || *period < 0 || *period > LAST_PERIOD) continue;
    if (!account_exists(db, *account)) {
      throw bad_request(element_name(i, element) + ": no account has this id.");
    }
    // emplace reports false when the pair is already there: account 12 with period 3 twice is
    // refused, while periods 3 and 4 both stay. Zero amounts were skipped earlier and so do not
    // count as a first figure.
    if (!seen.emplace(*account, static_cast<int>(*period)).second) {
      throw bad_request(element_name(i, element) + ": this account already has a figure for period " +
                        std::to_string(*period) + ".");
    }
    figures.push_back({*account, static_cast<int>(*period), amount});
  }
  return figures;
}

std::size_t replace_budget_figures(SQLite::Database& db, std::int64_t id, const std::vector<BudgetFigure>& figures) {
  require_budget(db, id);
  SQLite::Statement clear(db, "DELETE FROM budget_lines WHERE budget_id = ?");
  clear.bind(1, id);
  clear.exec();
  SQLite::Statement insert(db, "INSERT INTO budget_lines (budget_id, account_id, period, amount) VALUES (?, ?, ?, ?)");
  for (const BudgetFigure& figure : figures) {
    insert.bind(1, id);
    insert.bind(2, figure.account_id);
    insert.bind(3, figure.period);
    insert.bind(4, figure.amount);
    insert.exec();
    // A statement that has run must be reset before it takes new bindings for the next figure.
    insert.reset();
  }
  audit(db, "update", "budget", id, "Updated budget figures (" + std::to_string(figures.size()) + " lines)");
  return figures.size();
}

}  // namespace quilby
