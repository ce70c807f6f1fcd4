/*
 * Builds an indirect cash-flow statement from account totals. cash_flow finds the bank accounts'
 * balance before the period and at its end, then puts the period's movement on other accounts into
 * net income or one of three activity lists. Balances are debits less credits in cents, so a rise
 * in a non-cash account counts against cash with its sign turned. Subtotals are worked out from
 * the lists on demand, and cash_flow_json turns the finished report into the page's figures, texts
 * and links.
 */
#include "reports/cash_flow.h"

#include <algorithm>
#include <unordered_map>

#include <SQLiteCpp/Statement.h>

#include "base/json_fields.h"
#include "base/text.h"
#include "reports/report_figures.h"
#include "base/refusal.h"
#include "statements/account_totals.h"

namespace quilby {

namespace {

using Balances = std::unordered_map<std::int64_t, Cents>;

Balances by_account(const std::vector<AccountTotal>& totals) {
  Balances balances;
  for (const AccountTotal& account : totals) balances[account.id] = account.debits_less_credits;
  return balances;
}

// A bank account with no entry in the balances counts as zero.
Cents cash_in(const Balances& balances, const std::vector<BankAccount>& banks) {
  Cents sum = 0;
  for (const BankAccount& bank : banks) {
    const auto it = balances.find(bank.id);
    if (it != balances.end()) sum = add_cents(sum, it->second);
  }
  return sum;
}

// An account found only in b starts from zero through out[id], so its amount comes out negated:
// nothing in a and 300 in b gives -300. One found only in a keeps its balance.
Balances difference(const Balances& a, const Balances& b) {
  Balances out = a;
  for (const auto& [id, cents] : b) out[id] = subtract_cents(out[id], cents);
  return out;
}

std::vector<BankAccount> bank_accounts(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT id, code, name FROM accounts WHERE is_active = 1 AND type = 'asset' AND is_bank = 1 "
                          "ORDER BY code");
  std::vector<BankAccount> banks;
  while (query.executeStep()) {
    banks.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getString()});
  }
  return banks;
}

// Adds cash impacts, not net changes: a receivable that grew by 400 lowers the total by 400. An
// empty list gives zero.
Cents sum_of(const std::vector<CashFlowItem>& items) {
  Cents sum = 0;
  for (const CashFlowItem& item : items) sum = add_cents(sum, item.cash_impact());
  return sum;
}

Json money(Cents cents) { return from_cents(cents); }

Json items_json(const std::vector<CashFlowItem>& items, const CashFlow& report) {
  Json list = Json::array();
  for (const CashFlowItem& item : items) {
    list.push_back({{"id", item.id},
                    {"code", item.code},
                    {"name", item.name},
                    {"net_change", money(item.net_change)},
                    {"cash_impact", money(item.cash_impact())},
                    {"cash_impact_text", money_text(item.cash_impact())},
                    {"href", account_detail_href(item.id, report.start, report.end)}});
  }
  return list;
}

}  // namespace

const char* const NO_CASH_ACCOUNT =
    "No cash account found. Mark your bank and cash accounts as \"Bank or cash account\" in Chart of Accounts.";

CashFlowSection cash_flow_section(const std::string& type, const std::string& code) {
  // A code that is no whole number becomes 0, outside the ranges below, so it falls to investing
  // for an asset and to financing for a liability or equity. Both ends of a range belong to it:
  // asset 1899 is operating, 1900 investing.
  const std::int64_t number = parse_whole_number(code).value_or(0);
  if (type == "asset") return number >= 1100 && number <= 1899 ? CashFlowSection::operating : CashFlowSection::investing;
  if (type == "liability") return number >= 2000 && number <= 2899 ? CashFlowSection::operating : CashFlowSection::financing;
  if (type == "equity") return number >= 3200 && number <= 3299 ? CashFlowSection::left_out : CashFlowSection::financing;
  return CashFlowSection::left_out;
}

Cents CashFlow::operating_adj_total() const { return sum_of(operating); }
Cents CashFlow::operating_cash() const { return add_cents(net_income, operating_adj_total()); }
Cents CashFlow::investing_cash() const { return sum_of(investing); }
Cents CashFlow::financing_cash() const { return sum_of(financing); }
Cents CashFlow::net_change() const { return add_cents(add_cents(operating_cash(), investing_cash()), financing_cash()); }

CashFlow cash_flow(SQLite::Database& db, const std::string& start, const std::string& end) {
  CashFlow report;
  report.start = start;
  report.end = end;
  report.bank_accounts = bank_accounts(db);
  if (report.bank_accounts.empty()) throw not_found(NO_CASH_ACCOUNT);

  std::vector<AccountTotal> period = account_totals(db, {start, end, ""});
  const Balances through_end = by_account(account_totals(db, {"", end, ""}));
  // Before the start is what lies through the end less the period; a start
  // after the end needs the day of the start taken off what lies through it.
  const Balances before_start =
      start <= end ? difference(through_end, by_account(period))
                   : difference(by_account(account_totals(db, {"", start, ""})),
                                by_account(account_totals(db, {start, start, ""})));
  // With 900 through the end and 200 moved in the period, 700 lay before it. With a start of 10
  // March and an end of 1 March, the balance through the 10th less the 10th's own movement leaves
  // the balance through the 9th.
  report.beg_cash = cash_in(before_start, report.bank_accounts);
  report.end_cash = cash_in(through_end, report.bank_accounts);

  // The three lists are filled in this order, which is what keeps them sorted by account id.
  std::sort(period.begin(), period.end(), [](const AccountTotal& a, const AccountTotal& b) { return a.id < b.id; });
  for (const AccountTotal& account : period) {
    // Comes before the is_active test, so inactive income and expense accounts still count. Income
    // of 5000 is -5000 as debits less credits and an expense of 3000 is 3000, so subtracting both
    // gives a net income of 2000.
    if (account.type == "income" || account.type == "expense") {
      report.net_income = subtract_cents(report.net_income, account.debits_less_credits);
      continue;
    }
    const bool is_bank = std::any_of(report.bank_accounts.begin(), report.bank_accounts.end(),
                                     [&](const BankAccount& bank) { return bank.id == account.id; });
    // Bank accounts are passed over because their change is the cash movement being explained. In
    // balanced books, the change of a skipped inactive account turns up in the residual, as does
    // what falls to left_out.
    if (!account.is_active || is_bank || account.debits_less_credits == 0) continue;
    const CashFlowItem item{account.id, account.code, account.name, account.debits_less_credits};
    switch (cash_flow_section(account.type, account.code)) {
      case CashFlowSection::operating: report.operating.push_back(item); break;
      case CashFlowSection::investing: report.investing.push_back(item); break;
      case CashFlowSection::financing: report.financing.push_back(item); break;
      case CashFlowSection::left_out: break;
    }
  }
  return report;
}

Json cash_flow_json(const CashFlow& r) {
  Json banks = Json::array();
  for (const BankAccount& bank : r.bank_accounts) banks.push_back({{"id", bank.id}, {"code", bank.code}, {"name", bank.name}});
  Json values = {{"period_start", r.start},
                 {"period_end", r.end},
                 {"net_income", money(r.net_income)},
                 {"operating_adjustments", items_json(r.operating, r)},
                 {"operating_adj_total", money(r.operating_adj_total())},
                 {"operating_cash", money(r.operating_cash())},
                 {"investing_items", items_json(r.investing, r)},
                 {"investing_cash", money(r.investing_cash())},
                 {"financing_items", items_json(r.financing, r)},
                 {"financing_cash", money(r.financing_cash())},
                 {"net_change", money(r.net_change())},
                 {"beg_cash", money(r.beg_cash)},
                 {"end_cash", money(r.end_cash)},
                 {"actual_cash_change", money(r.actual_cash_change())},
                 {"residual", money(r.residual())},
                 {"bank_accts", banks}};
  // Printed texts for the page, beside the figures.
  for (const char* key : {"net_income", "operating_adj_total", "operating_cash", "investing_cash", "financing_cash",
                          "net_change", "beg_cash", "end_cash", "actual_cash_change", "residual"}) {
    // The text is made by reading the figure back into cents, so a key listed here must already
    // hold a number in values.
    values[std::string(key) + "_text"] = money_text(cents_of(values[key].get<double>()));
  }
  values["has_residual"] = r.residual() != 0;
  return values;
}

}  // namespace quilby
