#pragma once
// The property P&L: a period's income and expenses per account and per
// property column (the entry's Segment, "(Unassigned)" for none), with column
// totals and the net per column. Call inside the caller's transaction.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

inline constexpr char UNASSIGNED_COLUMN[] = "(Unassigned)";
// The key of the sum over every column in the column maps.
inline constexpr char GRAND_TOTAL_KEY[] = "__total__";

struct PropertyPlAccount {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::string type;
  std::map<std::string, Cents> by_prop;  // only columns with lines
  Cents total = 0;
};

struct PropertyPl {
  std::string start, end;
  std::vector<std::string> columns;  // defined properties, other tags, then "(Unassigned)"
  std::vector<PropertyPlAccount> income, expenses;  // by code as text

  std::map<std::string, Cents> column_totals(const std::vector<PropertyPlAccount>& section) const;
};

PropertyPl property_pl(SQLite::Database& db, const std::string& start, const std::string& end);

Json property_pl_json(const PropertyPl& report);

}  // namespace quilby
