/*
 * Records the cost of a depreciation item as one ledger entry and estimates which items are on the
 * books already. No link between item and entry is consulted: an item counts as recorded when its
 * basis is no more than the largest debit balance on one suitable asset account.
 * mark_items_on_books applies that test to a list, and record_item_on_books repeats it before
 * posting. The optional account choices travel as raw JSON from read_books_entry and are checked
 * only when the entry is built.
 */
#include "rental/depreciation_books.h"

#include <optional>
#include <string>
#include <utility>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/refusal.h"
#include "books/money.h"
#include "documents/control_accounts.h"
#include "ledger/posting.h"
#include "rental/depreciation.h"
#include "rental/depreciation_items.h"
#include "rental/loan_accounts.h"
#include "rental/mileage_posting.h"

namespace quilby {

namespace {

constexpr ControlAccountRule BUILDINGS{"asset", "building", "1400", "Buildings",
                                       "The cost of rental buildings and improvements, land excluded."};
constexpr ControlAccountRule LAND{"asset", "land", "1410", "Land",
                                  "The land under rental buildings, never depreciated."};

// The largest debit balance of an asset account that can hold a building.
Cents largest_holding_balance(SQLite::Database& db) {
  // Bank accounts and accounts named for receivables or depreciation are left out, because their
  // balances are not the cost of property. An unset bank flag counts as not a bank.
  SQLite::Statement query(
      db,
      "SELECT MAX(balance) FROM (SELECT SUM(l.debit) - SUM(l.credit) AS balance "
      "FROM accounts a JOIN transaction_lines l ON l.account_id = a.id "
      "WHERE a.type = 'asset' AND COALESCE(a.is_bank, 0) = 0 AND lower(a.name) NOT LIKE '%receivable%' "
      "AND lower(a.name) NOT LIKE '%depreciat%' GROUP BY a.id)");
  // MAX over no rows still yields one row, holding NULL, so the null test is what turns "no such
  // account" into 0.
  return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getInt64() : 0;
}

// Land is subtracted because it is debited to a line of its own, so only the building's part is
// compared with a balance.
Cents item_basis(const Json& row) {
  const DepreciableItem item = depreciable_item(row);
  return basis_cents(item.cost_cents, item.land_cents);
}

// An account the cost can be credited to: what paid for it or what is owed on it.
std::int64_t chosen_credit_account(SQLite::Database& db, const Json& value) {
  const auto id = whole_number(value);
  if (!id) throw bad_request("Choose the account to credit.");
  // An inactive account is refused with the same message as one that does not exist.
  SQLite::Statement query(db, "SELECT name, type FROM accounts WHERE id = ? AND is_active = 1");
  query.bind(1, *id);
  if (!query.executeStep()) throw bad_request("Unknown or inactive account.");
  const std::string type = query.getColumn(1).getString();
  if (type == "income" || type == "expense") {
    throw bad_request("\"" + query.getColumn(0).getString() + "\" is an " + type +
                      " account; credit an asset, liability or equity account.");
  }
  return *id;
}

}  // namespace

BooksEntryInput read_books_entry(const Json& body) {
  BooksEntryInput input;
  // Each key is paired with a pointer to its field, so the assignment writes into input itself. A
  // key absent from the body leaves its field as it was.
  for (auto [key, field] :
       {std::pair{"asset_account_id", &input.asset_account}, std::pair{"land_account_id", &input.land_account},
        std::pair{"credit_account_id", &input.credit_account}}) {
    if (auto it = body.find(key); it != body.end()) *field = *it;
  }
  return input;
}

void mark_items_on_books(SQLite::Database& db, Json& items) {
  // The balance is read once, before the loop. With a largest balance of 20000000, a basis of
  // 18000000 is marked true and one of 25000000 false.
  const Cents largest = largest_holding_balance(db);
  for (Json& row : items) row["on_books"] = item_basis(row) <= largest;
}

std::int64_t record_item_on_books(SQLite::Database& db, std::int64_t item_id, const BooksEntryInput& input) {
  SQLite::Statement query(db, "SELECT * FROM depreciation_items WHERE id = ?");
  query.bind(1, item_id);
  Json rows = rows_json(query);
  if (rows.empty()) throw not_found("That item no longer exists.");
  const Json& row = rows[0];
  const DepreciableItem item = depreciable_item(row);
  const Cents basis = basis_cents(item.cost_cents, item.land_cents);
  // Tested again at posting time, so a second request is refused once the first entry has raised
  // an asset balance to this basis.
  if (basis <= largest_holding_balance(db)) throw conflict("This item's cost is already on an asset account.");

  // Every chosen account is checked before the first write.
  const auto chosen_asset = [&](const Json& value) -> std::optional<std::int64_t> {
    // Null means that nothing was chosen; the default account is looked up later, when the line is
    // built.
    if (value.is_null()) return std::nullopt;
    return chosen_account(db, value, "asset", "an asset account");
  };
  const std::optional<std::int64_t> asset = chosen_asset(input.asset_account);
  // Without a land cost no land line is posted, so a land account sent along is ignored, not
  // checked.
  const std::optional<std::int64_t> land = item.land_cents > 0 ? chosen_asset(input.land_account) : std::nullopt;
  const std::optional<std::int64_t> credit =
      input.credit_account.is_null() ? std::nullopt : std::optional(chosen_credit_account(db, input.credit_account));

  const std::string tag = row["property_tag"].get<std::string>();
  const std::string description = row["description"].get<std::string>();
  Posting posting;
  // The entry carries the date the item was placed in service, not today's; the first ten
  // characters hold the ISO date.
  posting.date = item.placed_on.substr(0, 10);
  posting.description = "Cost of " + description;
  posting.notes = "Recorded from the depreciation schedule: the building and its land, placed in service.";
  posting.property_tag = tag;
  // The BUILDINGS rule is consulted only when no account was chosen.
  posting.lines.push_back(
      {.account_id = asset ? *asset : control_account_id(db, BUILDINGS), .debit = basis, .memo = "Building"});
  if (item.land_cents > 0) {
    posting.lines.push_back(
        {.account_id = land ? *land : control_account_id(db, LAND), .debit = item.land_cents, .memo = "Land"});
  }
  // The credit is the full cost and so balances both debits: a cost of 30000000 with 5000000 of
  // land debits 25000000 and 5000000. Without a chosen account it goes to owner equity.
  posting.lines.push_back({.account_id = credit ? *credit : owner_equity_account(db),
                           .credit = item.cost_cents,
                           .memo = "Cost of " + description});
  posting.audit =
      PostingAudit{.summary = tag + ": " + description + " recorded on the books at " + money_text(item.cost_cents)};
  return post_entry(db, posting);
}

}  // namespace quilby
