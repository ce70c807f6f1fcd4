/*
 * Sums the income and expense rows of two tax years by Schedule E line and property column, then
 * compares the sums line by line. Both years add to one shared set of columns, so a property with
 * rows in only one of them still takes part in the comparison. Each column becomes a block of
 * rows, notes and totals, and a further block over all columns is added when there are several.
 * Sums and differences stay in whole cents; only percentages and the figures handed to the page
 * leave them.
 */
#include "reports/year_over_year.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ledger/properties.h"
#include "reports/cash_basis.h"
#include "reports/review_text.h"
#include "ledger/schedule_e_lines.h"
#include "reports/tax_columns.h"

namespace quilby {

namespace {

constexpr char kRents[] = "rents_received";
constexpr char kAllProperties[] = "All properties";

// Line key -> column -> amount for one tax year, as the Schedule E page places it.
using YearLines = std::map<std::string, ByColumn>;

// Adds the year's columns to `seen` without clearing it, which lets the caller collect both years
// in one set.
YearLines year_lines(SQLite::Database& db, int year, const std::string& basis, std::set<std::string>& seen) {
  YearLines lines;
  const std::string y = std::to_string(year);
  for (const IncomeExpenseRow& row : income_expense_rows(db, y + "-01-01", y + "-12-31", basis)) {
    const std::string column = column_of(row.prop_tag);
    seen.insert(column);
    const bool income = row.type == "income";
    // All income goes to the rents line whatever its account; an expense line is chosen from the
    // account name and the stored line together.
    const std::string line = income ? kRents : std::string(schedule_e_line_for(row.account_name, row.stored_line).key);
    Cents& cell = lines[line][column];
    // Income is credits less debits and expenses are debits less credits, so both are normally
    // positive. A repair of 30,000 cents with a refund of 5,000 leaves 25,000 in the cell.
    cell = add_cents(cell, income ? subtract_cents(row.cr, row.dr) : subtract_cents(row.dr, row.cr));
  }
  return lines;
}

// The amount of a line for one column, or summed over all columns when `column` is null.
Cents line_amount(const YearLines& lines, const std::string& line, const std::string* column) {
  // A line or column absent from one year reads as zero, which lets the two years be compared
  // although their maps hold different keys.
  const auto found = lines.find(line);
  if (found == lines.end()) return 0;
  if (!column) return column_sum(found->second);
  const auto cell = found->second.find(*column);
  return cell == found->second.end() ? 0 : cell->second;
}

Json figure(Cents now, Cents prior) {
  const Cents change = subtract_cents(now, prior);
  return {{"now", from_cents(now)},           {"prior", from_cents(prior)},           {"change", from_cents(change)},
          {"now_text", money_text(now)},      {"prior_text", money_text(prior)},      {"change_text", money_text(change)}};
}

// The block of one column, or of all of them when `column` is null; null when it has no row.
Json block(const YearLines& now, const YearLines& prior, const std::string* column, const YearComparison& c) {
  Json rows = Json::array(), notes = Json::array();
  Cents expenses_now = 0, expenses_prior = 0;
  // The labels decide both the rows and their order. An amount under a key that is not among them
  // would reach neither the rows nor the expense total.
  for (const ScheduleELabel& label : SCHEDULE_E_LABELS) {
    const std::string key(label.key);
    const detail::LineChange line = detail::compare_line(line_amount(now, key, column), line_amount(prior, key, column));
    const bool income = key == kRents;
    if (!income) {
      expenses_now = add_cents(expenses_now, line.now);
      expenses_prior = add_cents(expenses_prior, line.prior);
    }
    // A line that is zero in both years gets no row; skipping it here loses nothing, as it adds
    // nothing to the totals.
    if (line.now == 0 && line.prior == 0) continue;
    Json row = figure(line.now, line.prior);
    row["key"] = key;
    row["label"] = std::string(label.label);
    row["pct"] = line.pct ? Json(*line.pct) : Json(nullptr);
    row["pct_text"] = line.pct ? whole_number_text(*line.pct) + "%" : "";
    row["big"] = line.big;
    row["income"] = income;
    rows.push_back(std::move(row));
    if (line.big) notes.push_back(detail::change_note(label.label, line, c.year, c.prior));
  }
  if (rows.empty()) return nullptr;
  const Cents income_now = line_amount(now, kRents, column), income_prior = line_amount(prior, kRents, column);
  // The values in the braces are evaluated from left to right, so has_notes must stay ahead of the
  // entry that moves the notes away.
  return {{"property", column ? *column : kAllProperties},
          {"rows", std::move(rows)},
          {"has_notes", !notes.empty()},
          {"notes", std::move(notes)},
          {"income", figure(income_now, income_prior)},
          {"expenses", figure(expenses_now, expenses_prior)},
          {"net", figure(subtract_cents(income_now, expenses_now), subtract_cents(income_prior, expenses_prior))}};
}

}  // namespace

namespace detail {

// Falls count like rises, since size and percentage ignore the sign. From 100,000 to 130,000 cents
// the change is 30,000 or 30%, which is big; the same change from 200,000 is 15% and is not. With
// a prior of zero there is no percentage, and 25,000 cents is enough.
LineChange compare_line(Cents now, Cents prior) {
  LineChange line{now, prior, subtract_cents(now, prior), std::nullopt, false};
  const double size = std::fabs(static_cast<double>(line.change));
  if (prior != 0) line.pct = size * 100.0 / std::fabs(static_cast<double>(prior));
  const bool large = size >= static_cast<double>(BIG_CENTS);
  line.big = large && (!line.pct || *line.pct >= BIG_PCT);
  return line;
}

// The cases are tried in order: a line that dropped to zero, then one that is new, and last a rise
// or fall between two nonzero figures. Only that last case quotes a percentage, which needs a
// prior figure.
std::string change_note(std::string_view label, const LineChange& line, int year, int prior_year) {
  if (!line.big) return "";
  const std::string name(label);
  if (line.prior != 0 && line.now == 0) {
    return name + " was " + money_text(line.prior) + " in " + std::to_string(prior_year) + " and nothing in " +
           std::to_string(year) + ". A cost that stopped, or one that has not been entered yet?";
  }
  if (line.prior == 0) return name + " is new in " + std::to_string(year) + " at " + money_text(line.now) + ".";
  // The words "rose" and "fell" carry the direction, so the amount is shown without its sign.
  const Cents size = line.change < 0 ? subtract_cents(0, line.change) : line.change;
  return name + (line.change > 0 ? " rose by " : " fell by ") + money_text(size) + " (" +
         whole_number_text(line.pct.value_or(0)) + "%).";
}

}  // namespace detail

Json year_over_year_report(SQLite::Database& db, const YearComparison& comparison) {
  std::set<std::string> seen;
  const YearLines now = year_lines(db, comparison.year, comparison.basis, seen);
  const YearLines prior = year_lines(db, comparison.prior, comparison.basis, seen);
  Json blocks = Json::array();
  for (const std::string& column : order_columns(list_property_names(db), seen)) {
    Json one = block(now, prior, &column, comparison);
    if (!one.is_null()) blocks.push_back(std::move(one));
  }
  // With a single block, the overall one would only repeat its figures.
  Json overall = blocks.size() > 1 ? block(now, prior, nullptr, comparison) : Json(nullptr);
  // Both flags are read before the blocks are moved into the result.
  const bool has_overall = !overall.is_null(), has_blocks = !blocks.empty();
  return {{"year", comparison.year},
          {"prior", comparison.prior},
          {"basis", comparison.basis},
          {"is_accrual", comparison.basis == ACCRUAL},
          {"blocks", std::move(blocks)},
          {"overall", std::move(overall)},
          {"has_overall", has_overall},
          {"has_blocks", has_blocks},
          {"big_pct", BIG_PCT},
          {"big_dollars", BIG_DOLLARS}};
}

}  // namespace quilby
