/*
 * Loads one year's income and expense lines into memory and derives the review's findings from
 * that copy. read_year_ledger has to run first; the checks then scan its lines and group or total
 * them by property, month or account, and some also query the database for what the ledger does
 * not hold. Amounts are debit less credit, so ordinary income is negative and gets subtracted,
 * while ordinary expenses are positive and get added. A check with nothing to report returns an
 * empty list or no value.
 */
#include "reports/year_end_checks.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "reports/review_text.h"
#include "ledger/line_segment.h"
#include "ledger/schedule_e_lines.h"

namespace quilby {

namespace {

constexpr char kMiddleDot[] = " \u00b7 ";

// The year is not padded, so the text comparison with ISO dates only works for years of four
// digits.
std::string first_day(int year) { return std::to_string(year) + "-01-01"; }
std::string last_day(int year) { return std::to_string(year) + "-12-31"; }

std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The date range every journal link starts from; callers append their own filter, such as a
// property, to the returned pairs.
std::vector<std::pair<std::string, std::string>> year_query(int year) {
  return {{"start", first_day(year)}, {"end", last_day(year)}};
}

}  // namespace

// The accounts are read before the lines because the map serves as the filter: a line on any other
// type of account, such as the bank side of an entry, is dropped. That also guarantees that
// account_of finds the account of each stored line, as its at() would throw otherwise. In SQLite,
// CROSS JOIN fixes the join order, which keeps transactions as the outer table.
YearLedger read_year_ledger(SQLite::Database& db, int year) {
  YearLedger ledger;
  ledger.year = year;
  SQLite::Statement accounts(db,
                             "SELECT id, code, name, type, COALESCE(schedule_e_line, '') FROM accounts "
                             "WHERE type IN ('income', 'expense')");
  while (accounts.executeStep()) {
    ledger.accounts[accounts.getColumn(0).getInt64()] = {accounts.getColumn(1).getString(), accounts.getColumn(2).getString(),
                                                         accounts.getColumn(3).getString(), accounts.getColumn(4).getString()};
  }
  // Walked from the entries of the year by their date, whatever the size of the older books.
  SQLite::Statement lines(db,
                          "SELECT l.id, t.id, t.date, " + LINE_SEGMENT_SQL + ", l.account_id, "
                          "COALESCE(l.debit, 0) - COALESCE(l.credit, 0) "
                          "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                          "WHERE t.date >= ? AND t.date <= ?");
  // Both ends are included: 2024 takes in entries dated 2024-01-01 and 2024-12-31.
  lines.bind(1, first_day(year));
  lines.bind(2, last_day(year));
  while (lines.executeStep()) {
    const std::int64_t account = lines.getColumn(4).getInt64();
    if (!ledger.accounts.contains(account)) continue;
    ledger.lines.push_back({lines.getColumn(0).getInt64(), lines.getColumn(1).getInt64(), lines.getColumn(2).getString(),
                            lines.getColumn(3).getString(), account, lines.getColumn(5).getInt64()});
  }
  return ledger;
}

namespace review_checks {

// Looks at entries of every kind, so a year holding nothing but transfers between bank accounts
// has entries although its YearLedger has no lines.
bool has_entries(SQLite::Database& db, int year) {
  SQLite::Statement query(db, "SELECT 1 FROM transactions WHERE date >= ? AND date <= ? LIMIT 1");
  query.bind(1, first_day(year));
  query.bind(2, last_day(year));
  return query.executeStep();
}

// Nets the income per property and month, then lists the months that come to nothing. Only
// properties with at least one income line in the year enter the map, so one without any income
// yields no finding here.
std::vector<Finding> missing_rent(const YearLedger& ledger) {
  std::map<std::string, std::map<std::string, Cents>> income;  // tag -> month -> credits - debits
  for (const YearLedger::Line& line : ledger.lines) {
    if (line.tag.empty() || ledger.account_of(line).type != "income") continue;
    // Characters 5 and 6 of an ISO date are the month: "2024-03-15" gives "03". The first use of a
    // month creates it at zero.
    Cents& month = income[line.tag][line.date.substr(5, 2)];
    // Rent credited at 100,000 cents is stored as -100,000, and subtracting it raises the month to
    // 100,000.
    month = subtract_cents(month, line.amount);
  }
  std::vector<Finding> findings;
  for (const auto& [tag, months] : income) {
    std::vector<std::string> missing;
    for (int m = 1; m <= 12; ++m) {
      // Padded to two digits to match the keys cut from the dates; "3" would never find "03".
      const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
      const auto found = months.find(month);
      // A month whose income was fully reversed nets to zero and counts as missing, just like a
      // month without lines.
      if (found == months.end() || found->second == 0) missing.push_back(month);
    }
    // More than six gaps are not reported: income in January to June leaves six missing months and
    // a finding, income in January to May leaves seven and none.
    if (missing.empty() || missing.size() > 6) continue;
    auto journal = year_query(ledger.year);
    journal.emplace_back("property", tag);
    findings.push_back({"Missing rent",
                        tag + ": no income recorded for " +
                            counted(static_cast<std::int64_t>(missing.size()), "month", "months") + " \u2014 " +
                            joined(missing, ", "),
                        "A let property usually shows income every month. A gap is normally an entry that never got "
                        "made, though a genuine void period explains it too.",
                        "Check your bank statements for those months.",
                        {{"Open the entries of " + tag + " in " + std::to_string(ledger.year),
                          screen_href("/journal", journal)}}});
  }
  return findings;
}

// Counts distinct entries but totals lines: an entry with three untagged expense lines is one
// entry, and all three amounts go into the total. Credits on expense accounts lower the total, and
// the finding still appears if it comes to zero.
std::optional<Finding> no_property(const YearLedger& ledger) {
  std::set<std::int64_t> entries;
  Cents total = 0;
  for (const YearLedger::Line& line : ledger.lines) {
    if (!line.tag.empty() || ledger.account_of(line).type != "expense") continue;
    entries.insert(line.entry);
    total = add_cents(total, line.amount);
  }
  if (entries.empty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(entries.size());
  auto journal = year_query(ledger.year);
  journal.emplace_back("untagged_expenses", "1");
  return Finding{"No property",
                 counted(n, "expense entry", "expense entries") + " totalling " + money_text(total) +
                     (n == 1 ? " carries" : " carry") + " no property",
                 "Schedule E is filled in per property. An expense with no property appears in your totals but in "
                 "none of the columns.",
                 "Open Transactions, filter to the year, and use the tag button to assign each one. Costs that "
                 "genuinely span every property are usually split.",
                 {{"Open these entries in the journal", screen_href("/journal", journal)}}};
}

// Picks the largest expense lines first, then keeps those whose account name classifies as one of
// a few lines where improvements can hide. Only the lines that remain cost a query for their
// description.
std::vector<Finding> repair_or_improvement(SQLite::Database& db, const YearLedger& ledger) {
  // These point into ledger.lines, so the ledger must outlive them and stay unchanged; sorting
  // pointers avoids copying the lines with their texts.
  std::vector<const YearLedger::Line*> large;
  for (const YearLedger::Line& line : ledger.lines) {
    // Refunds and other credits are negative here and never reach the threshold.
    if (line.amount >= DE_MINIMIS_CENTS && ledger.account_of(line).type == "expense") large.push_back(&line);
  }
  const auto first = [](const YearLedger::Line* a, const YearLedger::Line* b) {
    // Swapping a and b in the first place sorts amounts downwards, while date and id still run
    // upwards. The id settles ties, so equal amounts on the same day come out in the same order
    // each time.
    return std::tie(b->amount, a->date, a->id) < std::tie(a->amount, b->date, b->id);
  };
  const std::size_t kept = std::min(large.size(), static_cast<std::size_t>(MOST_IMPROVEMENT_CANDIDATES));
  // Only the leading part is put in order, as the rest is cut off next. The cut comes before the
  // account filter below, so fewer findings than the limit can result.
  std::partial_sort(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(kept), large.end(), first);
  large.resize(kept);

  static const std::set<std::string_view> kAsked = {"repairs", "cleaning", "supplies", "other"};
  const std::string why = "Deducted in full this year. Work that betters, restores or adapts the property is usually "
                          "an improvement, which is depreciated over years rather than deducted at once. Single items "
                          "of " + whole_number_text(DE_MINIMIS_THRESHOLD) +
                          " or less are commonly expensed under the de minimis safe harbour; this one is above that.";
  SQLite::Statement description(db, "SELECT COALESCE(description, '') FROM transactions WHERE id = ?");
  std::vector<Finding> findings;
  for (const YearLedger::Line* line : large) {
    const std::string& account = ledger.account_of(*line).name;
    if (!kAsked.contains(detail::classify_schedule_e(account))) continue;
    description.bind(1, line->entry);
    description.executeStep();
    std::string what = line->date + kMiddleDot + description.getColumn(0).getString() + kMiddleDot + account +
                       kMiddleDot + money_text(line->amount);
    // The statement is reused for the next line, and SQLite refuses new bindings until it is
    // reset. The description has already been copied into the text by then.
    description.reset();
    if (!line->tag.empty()) what += kMiddleDot + line->tag;
    findings.push_back({"Repair or improvement?", std::move(what), why,
                        "Mending something is a repair; replacing or upgrading it is usually an improvement. Ask "
                        "your accountant about anything you are unsure of.",
                        {{"Open the entry", screen_href("/journal", {{"start", line->date},
                                                                     {"end", line->date},
                                                                     {"account", std::to_string(line->account)}})}},
                        std::nullopt,
                        line->date});
  }
  return findings;
}

// Speaks up only when the year has net income, no net amount on a depreciation account, and no
// depreciation items at all. Accounts are recognised by "depreciat" anywhere in the lowercased
// name, so "Depreciation" and "Depreciated furniture" both count.
std::optional<Finding> no_depreciation(SQLite::Database& db, const YearLedger& ledger) {
  Cents income = 0, depreciation = 0;
  for (const YearLedger::Line& line : ledger.lines) {
    const YearLedger::Account& account = ledger.account_of(line);
    if (account.type == "income") {
      income = subtract_cents(income, line.amount);
    } else if (ascii_lower(account.name).find("depreciat") != std::string::npos) {
      depreciation = add_cents(depreciation, line.amount);
    }
  }
  // Depreciation that was posted and fully reversed nets to zero and counts as not posted; a net
  // amount of either sign ends the check.
  if (income <= 0 || depreciation != 0) return std::nullopt;
  // With items on file, depreciation_not_posted takes over. It returns nothing for an empty table,
  // so the two checks never report together.
  if (db.execAndGet("SELECT COUNT(*) FROM depreciation_items").getInt64() != 0) return std::nullopt;
  return Finding{"No depreciation",
                 "Rental income of " + money_text(income) + " recorded, but nothing posted to depreciation",
                 "Most rental property is depreciated every year it is let. It also matters later: when a property is "
                 "sold, the gain is worked out as if depreciation had been claimed, whether or not it was.",
                 "Your accountant calculates the figure (Form 4562). Post it to a Depreciation expense account so it "
                 "reaches Schedule E line 18.",
                 {{"Open Depreciation", screen_href("/depreciation", {{"year", std::to_string(ledger.year)}})}}};
}

// Covers only expense accounts used in the year, and a stored line of nothing but spaces counts as
// unset. The key pairs the code with the id, which orders the list by code and keeps two accounts
// with the same code apart; further lines on an account leave the map as it is.
std::optional<Finding> line_not_set(const YearLedger& ledger) {
  std::map<std::pair<std::string, std::int64_t>, const YearLedger::Account*> unset;  // by code
  for (const YearLedger::Line& line : ledger.lines) {
    const YearLedger::Account& account = ledger.account_of(line);
    if (account.type == "expense" && trimmed(account.stored_line).empty()) unset.emplace(std::pair{account.code, line.account}, &account);
  }
  if (unset.empty()) return std::nullopt;
  std::vector<std::string> shown, ids;
  for (const auto& [key, account] : unset) {
    ids.push_back(std::to_string(key.second));
    // The text names at most eight accounts, while the link carries all ids: ten accounts give a
    // count of 10, eight names and an ellipsis.
    if (shown.size() < 8) shown.push_back(account->code + " " + account->name);
  }
  const auto n = static_cast<std::int64_t>(ids.size());
  return Finding{"Schedule E line not set",
                 counted(n, "expense account", "expense accounts") + (n == 1 ? " has" : " have") +
                     " no Schedule E line: " + joined(shown, ", ") + (ids.size() > 8 ? "\u2026" : ""),
                 "Quilby guesses the line from the account name. Guesses go wrong in believable ways \u2014 an "
                 "account called \"Tax preparation fees\" looks like a tax.",
                 "Open each account and choose its line. The guess is shown there as a starting point.",
                 {{"Open these accounts", screen_href("/accounts", {{"ids", joined(ids, ",")}})}}};
}

}  // namespace review_checks

}  // namespace quilby
