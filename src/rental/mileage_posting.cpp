/*
 * Turns a year's trips into ledger entries, one for each property tag with a positive total.
 * post_mileage_year sums the trips by tag, finds or creates the two accounts, and asks marker_of
 * whether the tag was posted before. A standing entry is left alone, and an orphaned marker is
 * dropped before the tag is posted again. The new entry is written first because its marker in
 * mileage_postings stores the entry's id. That marker is what keeps a second run from posting the
 * same year twice.
 */
#include "rental/mileage_posting.h"

#include <cstdio>
#include <map>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "ledger/posting.h"
#include "rental/mileage.h"

namespace quilby {

namespace {

// A word the lower-cased name contains, and optionally one found somewhere after it.
struct NamePattern {
  // Both words must be written in lower case, since they are compared with names that SQL has
  // lower-cased.
  const char* first;
  const char* then = nullptr;

  bool matches(const std::string& name) const {
    const auto at = name.find(first);
    if (at == std::string::npos) return false;
    // The search resumes after the first word, so order matters: "auto" then "travel" matches
    // "auto and travel" but not "travel by auto".
    return !then || name.find(then, at + std::string_view(first).size()) != std::string::npos;
  }
};

// How to find an account, and what to create when none fits. Patterns are listed from most to
// least preferred, and code is the first number tried for a new account. The name should match one
// of the patterns, or later calls would not find the account they created.
struct PostingAccount {
  const char* type;
  std::vector<NamePattern> patterns;
  const char* name;
  const char* description;
  long long code;
};

std::int64_t resolve(SQLite::Database& db, const PostingAccount& rule) {
  SQLite::Statement active(db, "SELECT id, lower(name) FROM accounts WHERE is_active = 1 AND type = ? ORDER BY code, id");
  active.bind(1, rule.type);
  std::vector<std::pair<std::int64_t, std::string>> accounts;
  while (active.executeStep()) accounts.emplace_back(active.getColumn(0).getInt64(), active.getColumn(1).getString());
  // Patterns form the outer loop, so a better pattern wins over a lower account code. With
  // "Travel" at 6010 and "Auto and Travel" at 6060, the pair "auto", "travel" picks 6060. Within
  // one pattern the lowest code in text order wins.
  for (const NamePattern& pattern : rule.patterns) {
    for (const auto& [id, name] : accounts) {
      if (pattern.matches(name)) return id;
    }
  }
  // Looks at all accounts, inactive ones and other types included, because the new code must not
  // repeat any of them. If 6060 and 6061 are taken, the account gets 6062.
  SQLite::Statement taken(db, "SELECT 1 FROM accounts WHERE code = ?");
  long long code = rule.code;
  for (;; ++code) {
    taken.bind(1, std::to_string(code));
    const bool used = taken.executeStep();
    // SQLite refuses to bind a new value to a statement that has been stepped and not reset.
    taken.reset();
    if (!used) break;
  }
  SQLite::Statement insert(db, "INSERT INTO accounts (code, name, type, description) VALUES (?, ?, ?, ?)");
  insert.bind(1, std::to_string(code));
  insert.bind(2, rule.name);
  insert.bind(3, rule.type);
  insert.bind(4, rule.description);
  insert.exec();
  return db.getLastInsertRowid();
}

std::string miles_text(double miles) {
  char text[64];
  // Rounding first makes the text agree with the totals shown elsewhere: 12.25 gives 12.3, where
  // the format alone could print 12.2. One decimal is always printed, so 120 reads "120.0".
  std::snprintf(text, sizeof text, "%.1f", tenth_of_mile(miles));
  return text;
}

struct YearTotal {
  Cents cents = 0;
  double miles = 0;
};

// The map is ordered by tag, which also fixes the order in which the entries are posted. Untagged
// trips gather under the empty tag, which comes first.
std::map<std::string, YearTotal> year_totals(SQLite::Database& db, int year) {
  SQLite::Statement query(db, "SELECT property_tag, amount_cents, miles FROM mileage WHERE trip_date >= ? AND trip_date <= ?");
  query.bind(1, std::to_string(year) + "-01-01");
  query.bind(2, std::to_string(year) + "-12-31");
  std::map<std::string, YearTotal> totals;
  while (query.executeStep()) {
    YearTotal& total = totals[query.getColumn(0).getString()];
    total.cents = add_cents(total.cents, query.getColumn(1).getInt64());
    total.miles += query.getColumn(2).getDouble();
  }
  return totals;
}

// none: never posted, or no marker left; standing: the marker's entry is in the books; orphaned:
// the marker remains but its entry does not.
enum class Marker { none, standing, orphaned };

// Whether (tag, year) is posted, and whether the entry it names is still there.
Marker marker_of(SQLite::Database& db, const std::string& tag, int year) {
  SQLite::Statement query(db,
                          "SELECT EXISTS (SELECT 1 FROM transactions t WHERE t.id = m.transaction_id) "
                          "FROM mileage_postings m WHERE m.property_tag = ? AND m.year = ?");
  query.bind(1, tag);
  query.bind(2, year);
  if (!query.executeStep()) return Marker::none;
  return query.getColumn(0).getInt() ? Marker::standing : Marker::orphaned;
}

std::string shown_tag(const std::string& tag) { return tag.empty() ? NO_PROPERTY_LABEL : tag; }

// Call only after marker_of has answered orphaned for the same tag and year, since the marker row
// is taken to exist.
void drop_orphaned_marker(SQLite::Database& db, const std::string& tag, int year) {
  SQLite::Statement old(db, "SELECT id, transaction_id FROM mileage_postings WHERE property_tag = ? AND year = ?");
  old.bind(1, tag);
  old.bind(2, year);
  old.executeStep();
  const std::int64_t marker = old.getColumn(0).getInt64();
  // The marker may hold no entry id at all. marker_of counts that as orphaned too, because NULL
  // equals no transaction id, and the audit row then carries no id.
  const std::optional<std::int64_t> entry =
      old.getColumn(1).isNull() ? std::nullopt : std::optional<std::int64_t>(old.getColumn(1).getInt64());
  old.reset();
  SQLite::Statement remove(db, "DELETE FROM mileage_postings WHERE id = ?");
  remove.bind(1, marker);
  remove.exec();
  audit(db, "delete", "mileage_posting", entry,
        "Replaced the " + std::to_string(year) + " mileage posting for " + shown_tag(tag) + ": its entry was deleted");
}

}  // namespace

std::int64_t auto_travel_account(SQLite::Database& db) {
  // Built once and reused. An account naming both words is preferred, then travel, then auto, then
  // mileage.
  static const PostingAccount rule{"expense",
                                   {{"auto", "travel"}, {"travel"}, {"auto"}, {"mileage"}},
                                   "Auto and Travel",
                                   "Driving and travel for the rental \u2014 Schedule E line 6.",
                                   6060};
  return resolve(db, rule);
}

std::int64_t owner_equity_account(SQLite::Database& db) {
  // Any equity account with "equity" in its name is accepted last, after owner's equity, owner
  // contributions and capital.
  static const PostingAccount rule{"equity",
                                   {{"owner", "equity"}, {"owner", "contribution"}, {"capital"}, {"equity"}},
                                   "Owner's Equity",
                                   "The owner's stake in the business.",
                                   3000};
  return resolve(db, rule);
}

MileagePostingResult post_mileage_year(SQLite::Database& db, int year) {
  MileagePostingResult result;
  const std::map<std::string, YearTotal> totals = year_totals(db, year);
  // Answered before the accounts are resolved, so a year without trips creates no accounts.
  if (totals.empty()) {
    result.message = "No trips are recorded for " + std::to_string(year) + ".";
    return result;
  }
  const std::int64_t expense = auto_travel_account(db);
  const std::int64_t equity = owner_equity_account(db);
  for (const auto& [tag, total] : totals) {
    const Marker marker = marker_of(db, tag, year);
    // The existing entry is not adjusted, even if trips were added or changed since. Deleting it
    // from the books makes the marker orphaned, and the next run posts the new total.
    if (marker == Marker::standing) {
      result.already_posted.push_back(shown_tag(tag));
      continue;
    }
    // Nothing to post. This comes before the marker is dropped, so an orphaned marker is removed
    // only when a new one will take its place.
    if (total.cents <= 0) continue;
    if (marker == Marker::orphaned) drop_orphaned_marker(db, tag, year);
    const std::string y = std::to_string(year);
    Posting posting;
    posting.date = y + "-12-31";
    posting.description = "Mileage " + y + " \u2014 " + miles_text(total.miles) + " miles" + (tag.empty() ? "" : " (" + tag + ")");
    posting.notes = "Standard mileage rate; driven in the owner's own vehicle.";
    posting.property_tag = tag;
    // Each line is account, debit, credit. 500 miles at 70 cents give 35000 cents on both sides,
    // so the entry balances.
    posting.lines = {{expense, total.cents, 0}, {equity, 0, total.cents}};
    posting.audit = PostingAudit{"create", "mileage_posting", std::nullopt,
                                 "Posted " + y + " mileage for " + shown_tag(tag) + ": " + money_text(total.cents)};
    const std::int64_t id = post_entry(db, posting);
    SQLite::Statement insert(db,
                             "INSERT INTO mileage_postings (property_tag, year, transaction_id, amount_cents, miles) "
                             "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, tag);
    insert.bind(2, year);
    insert.bind(3, id);
    // The marker records the amount and the unrounded miles as posted, so later changes to the
    // trips do not alter it.
    insert.bind(4, total.cents);
    insert.bind(5, total.miles);
    insert.exec();
    result.posted.push_back({tag, total.cents, tenth_of_mile(total.miles), id});
  }
  return result;
}

}  // namespace quilby
