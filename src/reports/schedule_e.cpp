/*
 * Builds the Schedule E page values from the period's income and expense rows. One pass over the
 * rows fills a LineSheet, the expenses per column and the lists of guessed and "other" accounts;
 * the second half turns these into JSON in the order of SCHEDULE_E_LABELS. The column list from
 * read_tax_rows is used for every table, so cells line up across the page. The day counts come
 * from a separate read for the period's tax year.
 */
#include "reports/schedule_e.h"

#include <map>
#include <string>

#include "ledger/property_days.h"
#include "ledger/schedule_e_lines.h"

namespace quilby {

namespace {

constexpr char kRents[] = "rents_received";

// Null means no count was entered, which differs from an entered 0.
Json count_or_null(const std::optional<std::int64_t>& count) { return count ? Json(*count) : Json(nullptr); }

// The map's order lists the accounts by code as text; the keys themselves are dropped.
Json listed_accounts(const std::map<std::string, Json>& by_code) {
  Json list = Json::array();
  for (const auto& [code, account] : by_code) list.push_back(account);
  return list;
}

// One row per shown line for the markup: label, texts per column and total.
Json table_rows(const LineSheet& sheet, const Json& keys, const std::vector<std::string>& columns) {
  Json rows = Json::array();
  for (const Json& key : keys) {
    const std::string line = key;
    const auto found = sheet.lines.find(line);
    rows.push_back({{"key", line},
                    {"label", std::string(schedule_e_label(line))},
                    {"cells", column_texts(found == sheet.lines.end() ? ByColumn{} : found->second, columns)},
                    {"total_text", money_text(sheet.line_total(line))}});
  }
  return rows;
}

// The columns with their counts for the day-count form; "(Unassigned)" has none.
Json day_columns(const Json& days, const std::vector<std::string>& columns) {
  Json list = Json::array();
  for (const std::string& column : columns) {
    if (column == UNASSIGNED_COLUMN) continue;
    // A property without a stored row still gets its place in the form, with both counts null.
    const Json counts = days.contains(column) ? days[column] : Json{{"fair", nullptr}, {"personal", nullptr}};
    list.push_back({{"name", column}, {"fair", counts["fair"]}, {"personal", counts["personal"]}});
  }
  return list;
}

}  // namespace

Json days_of_year(SQLite::Database& db, int year, const std::vector<std::string>& columns, bool& missing) {
  Json days = Json::object();
  std::map<std::string, PropertyDays> stored;
  for (PropertyDays& row : list_property_days(db, year)) {
    // The row is read here before the next statement moves it away. Every stored tag goes into the
    // result, even one without a column in the report.
    days[row.property_tag] = {{"fair", count_or_null(row.fair_days)}, {"personal", count_or_null(row.personal_days)}};
    stored.emplace(row.property_tag, std::move(row));
  }
  missing = false;
  for (const std::string& column : columns) {
    if (column == UNASSIGNED_COLUMN) continue;
    const auto found = stored.find(column);
    // An entered 0 counts as present, and a missing personal count does not set the flag.
    if (found == stored.end() || !found->second.fair_days) missing = true;
  }
  return days;
}

Json schedule_e_report(SQLite::Database& db, const TaxPeriod& period) {
  const TaxRows read = read_tax_rows(db, period);
  const std::vector<std::string>& columns = read.columns;
  LineSheet sheet;
  ByColumn expenses;
  std::map<std::string, Json> guessed, other;
  std::map<std::string, ByColumn> other_amounts;
  for (const auto& [row, column] : read.rows) {
    if (row.type == "income") {
      // Income is credit minus debit and goes on the rents line, whatever line the account has
      // stored.
      sheet.add(kRents, row, column, subtract_cents(row.cr, row.dr));
      continue;
    }
    // Expenses take the opposite sign: debits of 300.00 and credits of 50.00 give 250.00, so a
    // refund lowers the line.
    const Cents amount = subtract_cents(row.dr, row.cr);
    const ScheduleELine line = schedule_e_line_for(row.account_name, row.stored_line);
    const std::string key(line.key);
    sheet.add(key, row, column, amount);
    expenses[column] = add_cents(expenses[column], amount);
    // One non-zero row is enough to list the account, and later rows with the same code don't add
    // it again.
    if (line.guessed && amount != 0 && !guessed.contains(row.code)) {
      guessed[row.code] = {{"code", row.code}, {"name", row.account_name}, {"line", std::string(schedule_e_label(key))}};
    }
    if (key == "other") {
      // Amounts are gathered apart from the account's JSON and joined to it after the loop, when
      // every column is known.
      other.try_emplace(row.code, Json{{"code", row.code}, {"name", row.account_name}});
      Cents& cell = other_amounts[row.code][column];
      cell = add_cents(cell, amount);
    }
  }

  Json page = {{"period_start", period.start}, {"period_end", period.end}, {"basis", period.basis}};
  Json sched = Json::object(), labels = Json::array(), line_totals = Json::object(), expense_keys = Json::array();
  // Every label gets an entry in sched and line_totals, zero when nothing was posted, so the page
  // can look up any line.
  for (const ScheduleELabel& label : SCHEDULE_E_LABELS) {
    const std::string key(label.key);
    const auto found = sheet.lines.find(key);
    sched[key] = column_amounts(found == sheet.lines.end() ? ByColumn{} : found->second, columns);
    labels.push_back({{"key", key}, {"label", std::string(label.label)}});
    const Cents total = sheet.line_total(key);
    line_totals[key] = from_cents(total);
    // The printed expense rows are limited to lines with a non-zero total; rents are shown through
    // the income figures instead.
    if (key != kRents && total != 0) expense_keys.push_back(key);
  }
  for (auto& [code, account] : other) {
    account["by_prop"] = column_amounts(other_amounts[code], columns);
    account["texts"] = column_texts(other_amounts[code], columns);
  }
  bool missing = false;
  page["days"] = days_of_year(db, period.year, columns, missing);
  page["days_year"] = period.year;
  page["days_missing"] = missing;
  // Reads the counts stored under "days" above, so it must come after them.
  page["day_columns"] = day_columns(page["days"], columns);
  page["has_guessed"] = !guessed.empty();
  page["has_other"] = !other.empty();
  page["guessed_accounts"] = listed_accounts(guessed);
  page["other_accounts"] = listed_accounts(other);
  page["sched"] = std::move(sched);
  page["labels"] = std::move(labels);
  // Copied, not moved, because table_rows still needs the keys below.
  page["expense_keys"] = expense_keys;
  page["line_totals"] = std::move(line_totals);
  page["line_accounts"] = sheet.accounts_json(columns);
  page["expense_rows"] = table_rows(sheet, expense_keys, columns);
  const auto rents = sheet.lines.find(kRents);
  // put_totals takes the basis from the page, which was set when the page was created.
  put_totals(page, columns, rents == sheet.lines.end() ? ByColumn{} : rents->second, expenses);
  return page;
}

}  // namespace quilby
