#include "reports/form_8825.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ledger/properties.h"
#include "reports/schedule_e.h"
#include "ledger/schedule_e_lines.h"
#include "settings/profile.h"

namespace quilby {

const std::array<Form8825Line, 13> FORM_8825_LINES{{
    {"3", "Advertising", {"advertising"}},
    {"4", "Auto and travel", {"auto_travel"}},
    {"5", "Cleaning and maintenance", {"cleaning"}},
    {"6", "Commissions", {"commissions"}},
    {"7", "Insurance", {"insurance"}},
    {"8", "Interest", {"mortgage", "other_interest"}},
    {"9", "Legal and other professional fees", {"legal"}},
    {"10", "Real estate taxes", {"taxes"}},
    {"11", "Repairs", {"repairs"}},
    {"12", "Utilities", {"utilities"}},
    {"13", "Wages and salaries", {"wages"}},
    {"14", "Depreciation", {"depreciation"}},
    {"17", "Other deductions", {"management", "supplies", "other"}},
}};

namespace {

// Lower-case stems, compared with a lower-cased name; "salar" covers both Salary and Salaries.
constexpr std::string_view kWageWords[] = {"wage", "salar", "payroll"};

bool has_wage_word(std::string_view name) {
  std::string lower(name);
  // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes of
  // non-ASCII names can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kWageWords), std::end(kWageWords),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

Json property_detail(SQLite::Database& db) {
  Json detail = Json::object();
  for (const PropertyDetails& property : list_property_details(db)) {
    detail[property.name] = {{"name", property.name}, {"address", property.address}, {"type_code", property.type_code}};
  }
  return detail;
}

// A missing key, or a value that is not text such as null, gives an empty string.
std::string profile_text(const Json& profile, const char* key) {
  const auto found = profile.find(key);
  return found != profile.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The property columns with their details and day counts, for the markup.
Json property_rows(const Json& detail, const Json& days, const std::vector<std::string>& columns) {
  Json rows = Json::array();
  for (const std::string& column : columns) {
    if (column == UNASSIGNED_COLUMN) continue;
    // A column with no stored property still gets a row, under its own name. The contains checks
    // are needed because reading an absent key of a const Json with [] is undefined.
    Json row = detail.contains(column) ? detail[column] : Json{{"name", column}, {"address", ""}, {"type_code", 1}};
    const Json counts = days.contains(column) ? days[column] : Json::object();
    // Days that were not recorded stay null, which keeps them apart from a count of zero.
    row["fair_days"] = counts.value("fair_days", Json(nullptr));
    row["personal_days"] = counts.value("personal_days", Json(nullptr));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// The name outranks the stored line: an account called "Payroll" lands on 13 whatever its Schedule
// E line. Otherwise the key decides, so "legal" gives 9, and a key listed nowhere falls to 17.
std::string_view form_8825_line_for(std::string_view account_name, std::string_view stored_line) {
  if (has_wage_word(account_name)) return "13";
  const std::string_view key = schedule_e_line_for(account_name, stored_line).key;
  for (const Form8825Line& line : FORM_8825_LINES) {
    if (std::find(line.schedule_e_keys.begin(), line.schedule_e_keys.end(), key) != line.schedule_e_keys.end()) {
      return line.line;
    }
  }
  return "17";
}

Json form_8825_report(SQLite::Database& db, const TaxPeriod& period) {
  const TaxRows read = read_tax_rows(db, period);
  const std::vector<std::string>& columns = read.columns;
  LineSheet sheet;
  ByColumn rents, expenses;
  for (const auto& [row, column] : read.rows) {
    if (row.type == "income") {
      // Rents are credits less debits, so 1,200.00 received with 200.00 refunded counts as
      // 1,000.00; expenses below use the opposite sign.
      rents[column] = add_cents(rents[column], subtract_cents(row.cr, row.dr));
      sheet.add("2", row, column, subtract_cents(row.cr, row.dr));
      continue;
    }
    const Cents amount = subtract_cents(row.dr, row.cr);
    sheet.add(std::string(form_8825_line_for(row.account_name, row.stored_line)), row, column, amount);
    expenses[column] = add_cents(expenses[column], amount);
  }

  Json page = {{"period_start", period.start}, {"period_end", period.end}, {"basis", period.basis},
               {"year", period.year}};
  const Json profile = read_profile(db);
  page["entity_name"] = profile_text(profile, "company_name");
  page["entity_tin"] = profile_text(profile, "tax_id");
  page["detail"] = property_detail(db);
  Json days = Json::object();
  bool missing = false;
  const Json counts = days_of_year(db, period.year, columns, missing);
  for (const auto& [tag, count] : counts.items()) {
    days[tag] = {{"property_tag", tag}, {"fair_days", count["fair"]}, {"personal_days", count["personal"]}};
  }
  page["property_rows"] = property_rows(page["detail"], days, columns);
  // Moved only now, because property_rows has just read the counts.
  page["days"] = std::move(days);

  Json lines = Json::array(), expense_map = Json::object(), line_totals = Json::object(), visible = Json::array();
  Json rows = Json::array();
  for (const Form8825Line& line : FORM_8825_LINES) {
    const std::string number(line.line);
    lines.push_back({number, std::string(line.label)});
    const auto found = sheet.lines.find(number);
    if (found != sheet.lines.end()) expense_map[number] = column_amounts(found->second, columns);
    const Cents total = sheet.line_total(number);
    line_totals[number] = from_cents(total);
    // A line that nets to zero, say 100.00 spent and 100.00 refunded, keeps its entry in
    // line_totals but is not shown. Past this point found is dereferenced, which relies on a
    // nonzero total coming from a line present in the sheet.
    if (total == 0) continue;
    visible.push_back(number);
    rows.push_back({{"line", number},
                    {"label", std::string(line.label)},
                    {"cells", column_texts(found->second, columns)},
                    {"total_text", money_text(total)}});
  }
  page["lines"] = std::move(lines);
  page["expenses"] = std::move(expense_map);
  page["gross_rents"] = column_amounts(rents, columns);
  page["line_totals"] = std::move(line_totals);
  page["visible_lines"] = std::move(visible);
  page["expense_rows"] = std::move(rows);
  page["line_accounts"] = sheet.accounts_json(columns);
  put_totals(page, columns, rents, expenses);
  return page;
}

}  // namespace quilby
