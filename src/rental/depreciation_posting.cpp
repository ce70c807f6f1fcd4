/*
 * Turns the schedule's figures for one year into ledger entries, one per property, and leaves a
 * marker for each so that a repeated run skips it. The two accounts are found first, then the
 * items are summed by property tag, and each tag is either reported as already posted or posted
 * and marked. Entry and marker go through the same connection, so the caller's transaction keeps
 * or drops them together. A marker blocks its property and year whatever the items have since
 * become.
 */
#include "rental/depreciation_posting.h"

#include <map>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "ledger/posting.h"
#include "rental/depreciation.h"

namespace quilby {

namespace {

// The active account whose lower-cased name holds `part`, lowest code first;
// of that type only when a type is given.
std::optional<std::int64_t> account_named(SQLite::Database& db, const char* type, const char* part) {
  // ?1 appears twice but is bound once; when it is NULL the type test passes for every account.
  // Only the name is lower-cased, so `part` must already be in lower case.
  SQLite::Statement query(db,
                          "SELECT id FROM accounts WHERE is_active = 1 AND (?1 IS NULL OR type = ?1) "
                          "AND instr(lower(name), ?2) > 0 ORDER BY code, id LIMIT 1");
  if (type) {
    query.bind(1, type);
  } else {
    query.bind(1);
  }
  query.bind(2, part);
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn(0).getInt64();
}

}  // namespace

std::map<std::string, Cents> depreciation_by_property(SQLite::Database& db, int year,
                                                const std::optional<std::string>& property_tag) {
  SQLite::Statement query(db,
                          "SELECT property_tag, cost_cents, land_cents, placed_on, life_years, convention, disposed_on "
                          "FROM depreciation_items WHERE ?1 IS NULL OR property_tag = ?1");
  if (property_tag) {
    query.bind(1, *property_tag);
  } else {
    query.bind(1);
  }
  std::map<std::string, Cents> totals;
  while (query.executeStep()) {
    // Column numbers follow the SELECT list, with the property tag at 0.
    const DepreciableItem item{.cost_cents = query.getColumn(1).getInt64(),
                               .land_cents = query.getColumn(2).getInt64(),
                               .placed_on = column_text(query.getColumn(3)),
                               .life_years = query.getColumn(4).getDouble(),
                               .convention = column_text(query.getColumn(5)),
                               .disposed_on = column_text(query.getColumn(6))};
    const Cents amount = for_year(item, year).year_cents;
    // Skipping zero keeps a property without depreciation in the year out of the map, so no empty
    // entry is posted for it. Items sharing a tag add up: 1,000.00 and 500.00 give one total of
    // 1,500.00.
    if (amount != 0) totals[column_text(query.getColumn(0))] += amount;
  }
  return totals;
}

bool depreciation_posted(SQLite::Database& db, const std::string& tag, int year) {
  SQLite::Statement query(db, "SELECT 1 FROM depreciation_postings WHERE property_tag = ? AND year = ?");
  query.bind(1, tag);
  query.bind(2, year);
  return query.executeStep();
}

// The sign is written separately because -5 / 100 is 0 and would lose it: -5 gives "-0.05". A last
// digit of zero is dropped, so 1250 gives "12.5", while 230303 keeps its padding zero and gives
// "2303.03".
std::string short_units_text(Cents cents) {
  const Cents magnitude = cents < 0 ? -cents : cents;
  std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + ".";
  const Cents fraction = magnitude % 100;
  if (fraction % 10 == 0) return text + std::to_string(fraction / 10);
  return text + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

DepreciationPostingResult post_depreciation_year(SQLite::Database& db, int year,
                                                 const std::optional<std::string>& property_tag) {
  // The expense search is limited by type so that an accumulated depreciation account of another
  // type cannot match it. The second search needs the longer phrase but takes any type.
  const auto expense = account_named(db, "expense", "depreciat");
  const auto accumulated = account_named(db, nullptr, "accumulated depreciation");
  if (!expense || !accumulated) {
    throw bad_request(
        "This company has no Depreciation expense account and/or Accumulated Depreciation account. Add them in "
        "Accounts first.");
  }

  DepreciationPostingResult result;
  const std::string years = std::to_string(year);
  for (const auto& [tag, amount] : depreciation_by_property(db, year, property_tag)) {
    // Checked per property, so a run for all properties after a run for one posts just the rest.
    if (depreciation_posted(db, tag, year)) {
      result.already_posted.push_back(tag);
      continue;
    }
    const std::string memo = "Depreciation " + years;
    Posting posting{.date = years + "-12-31",
                    .description = memo + " — " + tag,
                    .notes = "Posted from the depreciation schedule.",
                    .property_tag = tag};
    // Both lines carry the same amount, which keeps the entry balanced.
    posting.lines = {{.account_id = *expense, .debit = amount, .memo = memo},
                     {.account_id = *accumulated, .credit = amount, .memo = memo}};
    posting.audit = PostingAudit{.entity = "depreciation_posting",
                                 .summary = tag + " " + years + ": " + short_units_text(amount)};
    // The entry comes before the marker because the marker stores its transaction id.
    const std::int64_t transaction_id = post_entry(db, posting);

    SQLite::Statement marker(db,
                             "INSERT INTO depreciation_postings (property_tag, year, transaction_id, amount_cents) "
                             "VALUES (?, ?, ?, ?)");
    marker.bind(1, tag);
    marker.bind(2, year);
    marker.bind(3, transaction_id);
    marker.bind(4, amount);
    marker.exec();
    result.posted.push_back({tag, amount, transaction_id});
  }
  return result;
}

}  // namespace quilby
