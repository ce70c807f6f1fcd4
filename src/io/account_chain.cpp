/*
 * Walks a colon-separated account name from the top level down, reusing the active account found
 * at each level and inserting the ones that are absent. The id found or inserted at one level is
 * the parent searched under at the next, so the last one is the answer. Each inserted account
 * takes its code from the lowest free number of its class.
 */
#include "io/account_chain.h"

#include <set>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "io/date_text.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// The leading digit of a class's codes, 9 for a type that is none of the five.
int prefix_of(std::string_view type) {
  if (type == "asset") return 1;
  if (type == "liability") return 2;
  if (type == "equity") return 3;
  if (type == "income") return 4;
  if (type == "expense") return 6;
  return 9;
}

bool names_a_bank(std::string_view part) {
  const std::string lower = detail::lower_text(part);
  for (std::string_view word : {"checking", "savings", "cash", "bank", "petty", "money market"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

// With 1010 and 1020 taken for assets, the answer is 1030; only when 1010 to 1990 in tens are all
// taken does it go back to 1001.
std::string next_available_code(SQLite::Database& db, std::string_view type) {
  const int prefix = prefix_of(type);
  const long long base = prefix * 1000LL;
  std::set<long long> taken;
  // GLOB also brings in shorter and longer codes with the same first digit, such as 10 or 10500;
  // they lie outside the range tried below and block nothing.
  SQLite::Statement query(db, "SELECT code FROM accounts WHERE code GLOB ?");
  query.bind(1, std::to_string(prefix) + "*");
  while (query.executeStep()) {
    const std::string code = query.getColumn(0).getString();
    if (const auto value = detail::small_number(code)) taken.insert(*value);
  }
  for (long long code = base + 10; code <= base + 990; code += 10)
    if (!taken.contains(code)) return std::to_string(code);
  for (long long code = base + 1; code <= base + 999; ++code)
    if (!taken.contains(code)) return std::to_string(code);
  throw bad_request("No free account code is left between " + std::to_string(base + 1) + " and " +
                    std::to_string(base + 999) + ".");
}

std::optional<std::int64_t> ensure_account_chain(SQLite::Database& db, std::string_view name,
                                                 std::string_view type) {
  // Checked before anything is looked up or inserted, so a refusal here leaves no part of the
  // chain behind.
  if (type != "asset" && type != "liability" && type != "equity" && type != "income" && type != "expense")
    throw bad_request("Account type must be one of asset, liability, equity, income, expense.");
  // Blank parts are dropped: "Assets: :Cash" becomes the two levels Assets and Cash.
  std::vector<std::string> parts;
  for (std::string_view part : detail::split_any(name, ":")) {
    const std::string_view trimmed = detail::trim(part);
    if (!trimmed.empty()) parts.emplace_back(trimmed);
  }
  if (parts.empty()) return std::nullopt;

  std::optional<std::int64_t> parent;
  for (const std::string& part : parts) {
    // IS rather than = lets a NULL parent match top-level accounts. Type is not compared, so an
    // existing account is reused whatever its class, and the lowest id wins among duplicates.
    SQLite::Statement find(db,
                           "SELECT id FROM accounts WHERE is_active = 1 AND name = ? AND parent_id IS ? "
                           "ORDER BY id LIMIT 1");
    find.bind(1, part);
    if (parent) {
      find.bind(2, *parent);
    } else {
      find.bind(2);
    }
    if (find.executeStep()) {
      parent = find.getColumn(0).getInt64();
      continue;
    }
    SQLite::Statement insert(db,
                             "INSERT INTO accounts (code, name, type, description, parent_id, is_bank) "
                             "VALUES (?, ?, ?, 'Imported from CSV', ?, ?)");
    // Asked for anew at each level, so it sees the code the level above has just inserted.
    insert.bind(1, next_available_code(db, type));
    insert.bind(2, part);
    insert.bind(3, std::string(type));
    if (parent) {
      insert.bind(4, *parent);
    } else {
      insert.bind(4);
    }
    insert.bind(5, type == "asset" && names_a_bank(part) ? 1 : 0);
    insert.exec();
    parent = db.getLastInsertRowid();
  }
  return parent;
}

}  // namespace quilby
