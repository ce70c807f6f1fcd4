/*
 * Stores budgets and reads them back through one shared column list and one row reader.
 * budget_input checks a create body without a database, and its result goes to create_budget.
 * Creating and deleting write the change first and then its audit row on the same connection, so
 * both stand or fall with the caller's transaction.
 */
#include "ledger/budgets.h"

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "base/refusal.h"

namespace quilby {

namespace {

// budget_row reads these columns by position, so the two must change together. COALESCE turns a
// NULL tag into '', the struct's mark for the whole company.
constexpr char BUDGET_COLUMNS[] = "SELECT id, name, fiscal_year, COALESCE(property_tag, ''), created_at FROM budgets";

Budget budget_row(SQLite::Statement& query) {
  return {query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getInt64(),
          query.getColumn(3).getString(), query.getColumn(4).getString()};
}

// A budget named Repairs for 2025 reads "Repairs (FY2025)" in the audit log.
std::string budget_summary(const Budget& budget) {
  return budget.name + " (FY" + std::to_string(budget.fiscal_year) + ")";
}

}  // namespace

std::vector<Budget> list_budgets(SQLite::Database& db) {
  // The id settles ties, so budgets with the same year and name keep a stable order between calls.
  SQLite::Statement query(db, std::string(BUDGET_COLUMNS) + " ORDER BY fiscal_year DESC, name, id");
  std::vector<Budget> budgets;
  while (query.executeStep()) budgets.push_back(budget_row(query));
  return budgets;
}

std::optional<Budget> find_budget(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string(BUDGET_COLUMNS) + " WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return budget_row(query);
}

Budget budget_input(const Json& body) {
  Budget budget;
  const Json name = body.value("name", Json());
  // A name that is not text becomes '', as does one made only of blanks, so the next test refuses
  // both with one message.
  budget.name = name.is_string() ? trimmed(name.get_ref<const std::string&>()) : "";
  if (budget.name.empty()) throw bad_request("A budget name is required.");
  const std::optional<std::int64_t> year = whole_number(body.value("fiscal_year", Json()));
  if (!year) throw bad_request("A numeric fiscal year is required.");
  budget.fiscal_year = *year;
  const Json tag = body.value("property_tag", Json());
  if (!tag.is_null() && !tag.is_string()) throw bad_request("The property tag must be text.");
  budget.property_tag = tag.is_string() ? tag.get<std::string>() : "";
  return budget;
}

std::int64_t create_budget(SQLite::Database& db, const Budget& budget) {
  SQLite::Statement insert(db, "INSERT INTO budgets (name, fiscal_year, property_tag) VALUES (?, ?, ?)");
  insert.bind(1, budget.name);
  insert.bind(2, budget.fiscal_year);
  insert.bind(3, budget.property_tag);
  insert.exec();
  // Read straight after the insert: a later insert on this connection, into another table too,
  // would replace the value.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "budget", id, budget_summary(budget));
  return id;
}

void delete_budget(SQLite::Database& db, std::int64_t id) {
  // Loaded before the deletes because the audit summary needs the name and year, which are gone
  // afterwards.
  const std::optional<Budget> budget = find_budget(db, id);
  if (!budget) throw not_found("Budget not found.");
  // The figures go by the cascade; deleted here too so books opened without
  // foreign keys lose them as well.
  SQLite::Statement figures(db, "DELETE FROM budget_lines WHERE budget_id = ?");
  figures.bind(1, id);
  figures.exec();
  SQLite::Statement remove(db, "DELETE FROM budgets WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "budget", id, budget_summary(*budget));
}

}  // namespace quilby
