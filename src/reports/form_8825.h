#pragma once
// The values of the Form 8825 page: the period's gross rents and deductions
// per property column on the form's lines, headed by the entity's name and
// taxpayer number. Reads only.

#include <SQLiteCpp/Database.h>

#include <array>
#include <initializer_list>
#include <string_view>

#include "base/json.h"
#include "reports/tax_columns.h"

namespace quilby {

struct Form8825Line {
  std::string_view line;
  std::string_view label;
  std::initializer_list<std::string_view> schedule_e_keys;
};

extern const std::array<Form8825Line, 13> FORM_8825_LINES;

// The line of an expense account: "13" for wage words in its name, else the
// line gathering its Schedule E key, else "17".
std::string_view form_8825_line_for(std::string_view account_name, std::string_view stored_line);

Json form_8825_report(SQLite::Database& db, const TaxPeriod& period);

}  // namespace quilby
