#include "reports/year_end_checks.h"

#include <SQLiteCpp/Statement.h>

#include <map>
#include <set>

#include "ledger/value_text.h"
#include "reports/review_text.h"
#include "reports/schedule_e_lines.h"

namespace quilby::review_checks {

namespace {

constexpr char kMiddleDot[] = " \u00b7 ";

std::string first_day(int year) { return std::to_string(year) + "-01-01"; }
std::string last_day(int year) { return std::to_string(year) + "-12-31"; }

// The lines of the year's entries on accounts of `type`, with `columns` selected.
SQLite::Statement year_lines(SQLite::Database& db, int year, const char* type, const std::string& columns,
                             const std::string& rest = "") {
  SQLite::Statement query(db, "SELECT " + columns +
                                  " FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
                                  "JOIN accounts a ON a.id = l.account_id "
                                  "WHERE a.type = ?1 AND t.date >= ?2 AND t.date <= ?3 " + rest);
  query.bind(1, type);
  query.bind(2, first_day(year));
  query.bind(3, last_day(year));
  return query;
}

Cents single_sum(SQLite::Statement query) {
  query.executeStep();
  return query.getColumn(0).isNull() ? 0 : query.getColumn(0).getInt64();
}

std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::vector<std::pair<std::string, std::string>> year_query(int year) {
  return {{"start", first_day(year)}, {"end", last_day(year)}};
}

}  // namespace

bool has_entries(SQLite::Database& db, int year) {
  SQLite::Statement query(db, "SELECT 1 FROM transactions WHERE date >= ? AND date <= ? LIMIT 1");
  query.bind(1, first_day(year));
  query.bind(2, last_day(year));
  return query.executeStep();
}

std::vector<Finding> missing_rent(SQLite::Database& db, int year) {
  SQLite::Statement query = year_lines(
      db, year, "income", "t.property_tag, substr(t.date, 6, 2), SUM(COALESCE(l.credit, 0) - COALESCE(l.debit, 0))",
      "AND COALESCE(t.property_tag, '') <> '' GROUP BY t.property_tag, substr(t.date, 6, 2)");
  std::map<std::string, std::set<std::string>> months_with_income;
  while (query.executeStep()) {
    std::set<std::string>& months = months_with_income[query.getColumn(0).getString()];
    if (query.getColumn(2).getInt64() != 0) months.insert(query.getColumn(1).getString());
  }
  std::vector<Finding> findings;
  for (const auto& [tag, months] : months_with_income) {
    if (months.size() < 6 || months.size() == 12) continue;
    std::vector<std::string> missing;
    for (int m = 1; m <= 12; ++m) {
      const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
      if (!months.contains(month)) missing.push_back(month);
    }
    auto journal = year_query(year);
    journal.emplace_back("property", tag);
    findings.push_back({"Missing rent",
                        tag + ": no income recorded for " + counted(static_cast<std::int64_t>(missing.size()), "month", "months") +
                            " \u2014 " + joined(missing, ", "),
                        "A let property usually shows income every month. A gap is normally an entry that never got "
                        "made, though a genuine void period explains it too.",
                        "Check your bank statements for those months.",
                        {{"Open the entries of " + tag + " in " + std::to_string(year), screen_href("/journal", journal)}}});
  }
  return findings;
}

std::optional<Finding> no_property(SQLite::Database& db, int year) {
  SQLite::Statement query = year_lines(
      db, year, "expense", "COUNT(*), COUNT(DISTINCT t.id), SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0))",
      "AND COALESCE(t.property_tag, '') = ''");
  query.executeStep();
  if (query.getColumn(0).getInt64() == 0) return std::nullopt;
  const std::int64_t entries = query.getColumn(1).getInt64();
  auto journal = year_query(year);
  journal.emplace_back("untagged_expenses", "1");
  return Finding{"No property",
                 counted(entries, "expense entry", "expense entries") + " totalling " +
                     money_text(query.getColumn(2).getInt64()) + (entries == 1 ? " carries" : " carry") + " no property",
                 "Schedule E is filled in per property. An expense with no property appears in your totals but in "
                 "none of the columns.",
                 "Open Transactions, filter to the year, and use the tag button to assign each one. Costs that "
                 "genuinely span every property are usually split.",
                 {{"Open these entries in the journal", screen_href("/journal", journal)}}};
}

std::vector<Finding> repair_or_improvement(SQLite::Database& db, int year) {
  SQLite::Statement query = year_lines(
      db, year, "expense",
      "t.date, COALESCE(t.description, ''), a.name, COALESCE(l.debit, 0) - COALESCE(l.credit, 0) AS amount, "
      "COALESCE(t.property_tag, ''), a.id",
      "AND COALESCE(l.debit, 0) - COALESCE(l.credit, 0) >= ?4 ORDER BY amount DESC, t.date, l.id LIMIT ?5");
  query.bind(4, DE_MINIMIS_CENTS);
  query.bind(5, MOST_IMPROVEMENT_CANDIDATES);
  static const std::set<std::string_view> kAsked = {"repairs", "cleaning", "supplies", "other"};
  const std::string why = "Deducted in full this year. Work that betters, restores or adapts the property is usually "
                          "an improvement, which is depreciated over years rather than deducted at once. Single items "
                          "of " + whole_number_text(DE_MINIMIS_THRESHOLD) +
                          " or less are commonly expensed under the de minimis safe harbour; this one is above that.";
  std::vector<Finding> findings;
  while (query.executeStep()) {
    const std::string date = query.getColumn(0).getString(), account = query.getColumn(2).getString();
    if (!kAsked.contains(detail::classify_schedule_e(account))) continue;
    const std::string tag = query.getColumn(4).getString();
    std::string what = date + kMiddleDot + query.getColumn(1).getString() + kMiddleDot + account + kMiddleDot +
                       money_text(query.getColumn(3).getInt64());
    if (!tag.empty()) what += kMiddleDot + tag;
    findings.push_back({"Repair or improvement?", std::move(what), why,
                        "Mending something is a repair; replacing or upgrading it is usually an improvement. Ask "
                        "your accountant about anything you are unsure of.",
                        {{"Open the entry",
                          screen_href("/journal", {{"start", date}, {"end", date},
                                                   {"account", std::to_string(query.getColumn(5).getInt64())}})}}});
  }
  return findings;
}

std::optional<Finding> no_depreciation(SQLite::Database& db, int year) {
  const Cents income = single_sum(year_lines(db, year, "income", "SUM(COALESCE(l.credit, 0) - COALESCE(l.debit, 0))"));
  if (income <= 0) return std::nullopt;
  const Cents depreciation = single_sum(year_lines(db, year, "expense", "SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0))",
                                                   "AND instr(lower(a.name), 'depreciat') > 0"));
  if (depreciation != 0 || db.execAndGet("SELECT COUNT(*) FROM depreciation_items").getInt64() != 0) return std::nullopt;
  return Finding{"No depreciation",
                 "Rental income of " + money_text(income) + " recorded, but nothing posted to depreciation",
                 "Most rental property is depreciated every year it is let. It also matters later: when a property is "
                 "sold, the gain is worked out as if depreciation had been claimed, whether or not it was.",
                 "Your accountant calculates the figure (Form 4562). Post it to a Depreciation expense account so it "
                 "reaches Schedule E line 18.",
                 {{"Open Depreciation", screen_href("/depreciation", {{"year", std::to_string(year)}})}}};
}

std::optional<Finding> line_not_set(SQLite::Database& db, int year) {
  SQLite::Statement query = year_lines(db, year, "expense", "DISTINCT a.id, a.code, a.name, COALESCE(a.schedule_e_line, '')",
                                       "ORDER BY a.code, a.id");
  std::vector<std::string> shown, ids;
  while (query.executeStep()) {
    if (!trimmed(query.getColumn(3).getString()).empty()) continue;
    ids.push_back(std::to_string(query.getColumn(0).getInt64()));
    if (shown.size() < 8) shown.push_back(query.getColumn(1).getString() + " " + query.getColumn(2).getString());
  }
  if (ids.empty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(ids.size());
  return Finding{"Schedule E line not set",
                 counted(n, "expense account", "expense accounts") + (n == 1 ? " has" : " have") +
                     " no Schedule E line: " + joined(shown, ", ") + (ids.size() > 8 ? "\u2026" : ""),
                 "Quilby guesses the line from the account name. Guesses go wrong in believable ways \u2014 an "
                 "account called \"Tax preparation fees\" looks like a tax.",
                 "Open each account and choose its line. The guess is shown there as a starting point.",
                 {{"Open these accounts", screen_href("/accounts", {{"ids", joined(ids, ",")}})}}};
}

}  // namespace quilby::review_checks
