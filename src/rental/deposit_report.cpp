/*
 * Builds two views over the same data: a filtered JSON listing and a report grouped by property.
 * Both load deposits with their movements, total what is held and set that against the liability
 * account's ledger balance. The listing compares as things stand now, while the report cuts
 * deposits, movements and balance off at one date. Filters and hidden closed rows affect what is
 * shown, not the comparison.
 */
#include "rental/deposit_report.h"

#include <algorithm>
#include <map>
#include <vector>

#include "rental/deposits.h"

namespace quilby {

namespace {

Json liability_json(const std::optional<LiabilityAccount>& account) {
  // An empty Json is null, which tells the client that no liability account was found.
  if (!account) return Json();
  return {{"id", account->id}, {"code", account->code}, {"name", account->name}};
}

Cents held_over(const std::vector<Deposit>& deposits) {
  Cents total = 0;
  for (const Deposit& d : deposits) total += d.held();
  return total;
}

// Held amounts per bank account, largest first; ties keep the deposits' order.
Json bank_summary(const std::vector<Deposit>& deposits) {
  std::vector<std::pair<std::string, Cents>> banks;
  for (const Deposit& d : deposits) {
    // Closed deposits add nothing and would otherwise put a zero line on the page.
    if (d.held() <= 0) continue;
    // Groups by account name, not id, so accounts sharing a name share one line.
    const std::string name = d.held_account_name.value_or("Not recorded");
    // A linear search instead of a map keeps the banks in order of first appearance, which the
    // stable sort then preserves for equal amounts.
    auto at = std::find_if(banks.begin(), banks.end(), [&](const auto& b) { return b.first == name; });
    if (at == banks.end()) banks.emplace_back(name, d.held());
    else at->second += d.held();
  }
  std::stable_sort(banks.begin(), banks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  Json out = Json::array();
  for (const auto& [name, cents] : banks) out.push_back({{"name", name}, {"amount", money_text(cents)}});
  return out;
}

// A deposit object with its amounts written out for the printed page.
Json printed_row(const Deposit& d) {
  Json row = deposit_json(d);
  row["amount_text"] = money_text(d.amount);
  row["held_text"] = money_text(d.held());
  return row;
}

}  // namespace

Json list_deposits(SQLite::Database& db, const DepositFilter& filter) {
  // Loads everything and filters in memory, because the comparison with the ledger needs the
  // deposits that the filter leaves out.
  const std::vector<Deposit> all = load_deposits(db);
  std::vector<Deposit> shown;
  for (const Deposit& d : all) {
    if (filter.status && d.status() != *filter.status) continue;
    if (filter.property_tag && d.property_tag != *filter.property_tag) continue;
    shown.push_back(d);
  }
  Json deposits = Json::array();
  for (const Deposit& d : shown) deposits.push_back(deposit_json(d));
  const std::optional<LiabilityAccount> account = find_deposits_liability(db);
  // Without a liability account the balance counts as 0, so the two agree only when the held total
  // is 0 too.
  const Cents balance = account ? liability_balance(db, account->id, std::nullopt) : 0;
  const Cents all_held = held_over(all);
  // total_held follows the filter but agrees uses all_held. With 80000 cents held at one property
  // and 40000 at another, filtering on the first shows 800.00 and still compares 120000 with the
  // ledger.
  return {{"deposits", std::move(deposits)},
          {"kinds", deposit_kinds_json()},
          {"total_held", from_cents(held_over(shown))},
          {"all_held", from_cents(all_held)},
          {"liability_account", liability_json(account)},
          {"liability_balance", from_cents(balance)},
          {"agrees", all_held == balance}};
}

Json deposit_report(SQLite::Database& db, const std::string& as_of, bool show_closed) {
  // The same date limits deposits, movements and the balance below; mixing dates would show a
  // difference that is not there.
  const std::vector<Deposit> deposits = load_deposits(db, as_of);
  const std::optional<LiabilityAccount> account = find_deposits_liability(db);
  const Cents balance = account ? liability_balance(db, account->id, as_of) : 0;
  const Cents total = held_over(deposits);
  // Copied into the answer below, not moved, because has_banks still reads it afterwards.
  Json banks = bank_summary(deposits);

  // Holds pointers into `deposits`, which must not change until the groups are built. The map
  // sorts the properties by name, and rows keep their loaded order within each.
  std::map<std::string, std::vector<const Deposit*>> by_property;
  for (const Deposit& d : deposits) {
    // Hiding these rows changes no total, since each holds exactly 0.
    if (!show_closed && d.held() == 0) continue;
    by_property[d.property_tag.empty() ? "(no property)" : d.property_tag].push_back(&d);
  }
  Json groups = Json::array();
  for (const auto& [property, rows] : by_property) {
    Json printed = Json::array();
    Cents group_total = 0;
    for (const Deposit* d : rows) {
      printed.push_back(printed_row(*d));
      group_total += d->held();
    }
    groups.push_back({{"property", property}, {"rows", std::move(printed)}, {"total", money_text(group_total)}});
  }
  // A positive difference means the deposits hold more than the ledger shows: 150000 against
  // 120000 cents gives 300.00.
  return {{"as_of", as_of},
          {"show_closed", show_closed},
          {"groups", std::move(groups)},
          {"total_held", money_text(total)},
          {"liability_balance", money_text(balance)},
          {"difference", money_text(total - balance)},
          {"agrees", total == balance},
          {"account_label", account ? account->code + " " + account->name : std::string("Security Deposits Held")},
          {"banks", banks},
          {"has_banks", !banks.empty()}};
}

}  // namespace quilby
