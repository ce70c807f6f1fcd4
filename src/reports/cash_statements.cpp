#include "reports/cash_statements.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "ledger/month_totals.h"
#include "reports/cash_basis.h"

namespace quilby {

namespace {

using Sums = std::unordered_map<std::int64_t, Cents>;

void add(Sums& sums, std::int64_t account, Cents debits_less_credits) {
  Cents& sum = sums[account];
  sum = add_cents(sum, debits_less_credits);
}

// Debits less credits per income and expense account on the cash basis.
Sums cash_income_expense(SQLite::Database& db, const EntryFilter& period) {
  Sums sums;
  for (const IncomeExpenseRow& row : income_expense_rows(db, period.start, period.end, CASH)) {
    if (!period.property.empty() && row.prop_tag != period.property) continue;
    add(sums, row.aid, subtract_cents(row.dr, row.cr));
  }
  return sums;
}

bool is_income_or_expense(const std::string& type) { return type == "income" || type == "expense"; }

// The control line of a document's own posting: its receivable or payable.
constexpr const char* INVOICE_CONTROL =
    "SELECT l.account_id FROM invoices d JOIN transaction_lines l ON l.transaction_id = d.txn_id "
    "WHERE d.id = ? AND l.debit > 0 ORDER BY l.id LIMIT 1";
constexpr const char* BILL_CONTROL =
    "SELECT l.account_id FROM bills d JOIN transaction_lines l ON l.transaction_id = d.txn_id "
    "WHERE d.id = ? AND l.credit > 0 ORDER BY l.id LIMIT 1";

// On the cash basis a settlement is money paid to the document's lines, not
// to its receivable or payable: the control account gets back what the
// payment took off it, and the lines on balance-sheet accounts take their
// shares (those on income and expense accounts are the engine's figures).
void add_settlements(SQLite::Database& db, detail::SettledDocuments documents, const std::string& as_of,
                     const std::unordered_map<std::int64_t, std::string>& types, Sums& sums) {
  const bool is_invoice = documents == detail::SettledDocuments::invoices;
  SQLite::Statement control(db, is_invoice ? INVOICE_CONTROL : BILL_CONTROL);
  detail::for_each_settlement(
      db, documents, "", as_of, [&](std::int64_t document, Cents paid, const std::vector<detail::SettledLine>& lines) {
        Cents total = 0;
        for (const detail::SettledLine& line : lines) total = add_cents(total, line.amount);
        control.bind(1, document);
        const std::optional<std::int64_t> control_account =
            control.executeStep() ? std::optional(control.getColumn(0).getInt64()) : std::nullopt;
        control.reset();
        // The engine spreads nothing over lines totalling nothing: the payment stays as posted.
        if (total == 0 || !control_account) return;
        const int sign = is_invoice ? 1 : -1;
        add(sums, *control_account, scale_cents(paid, sign));
        for (const detail::SettledLine& line : lines) {
          const auto type = types.find(line.account);
          if (type == types.end() || is_income_or_expense(type->second)) continue;
          add(sums, line.account, scale_cents(line.share, -sign));
        }
      });
}

// Takes out the postings and voids of invoices and bills dated on or before
// `as_of`, every line of them.
void drop_accrual_postings(SQLite::Database& db, const std::string& as_of, Sums& sums) {
  SQLite::Statement lines(db,
                          "SELECT l.account_id, l.debit, l.credit FROM transactions t "
                          "JOIN transaction_lines l ON l.transaction_id = t.id WHERE t.id = ? AND t.date <= ?");
  for (const std::int64_t entry : detail::excluded_txn_ids(db)) {
    lines.bind(1, entry);
    lines.bind(2, as_of);
    while (lines.executeStep()) {
      add(sums, lines.getColumn(0).getInt64(),
          subtract_cents(lines.getColumn(2).getInt64(), lines.getColumn(1).getInt64()));
    }
    lines.reset();
  }
}

}  // namespace

ProfitLoss cash_profit_loss(SQLite::Database& db, const EntryFilter& period) {
  return profit_loss(period, account_totals(db, cash_income_expense(db, period)));
}

BalanceSheet cash_balance_sheet(SQLite::Database& db, const std::string& as_of) {
  std::unordered_map<std::int64_t, std::string> types;
  SQLite::Statement accounts(db, "SELECT id, type FROM accounts");
  while (accounts.executeStep()) types[accounts.getColumn(0).getInt64()] = accounts.getColumn(1).getString();

  Sums sums = debits_less_credits_between(db, "", as_of);
  drop_accrual_postings(db, as_of, sums);
  add_settlements(db, detail::SettledDocuments::invoices, as_of, types, sums);
  add_settlements(db, detail::SettledDocuments::bills, as_of, types, sums);
  // Income and expenses are the engine's whole history up to the date, so
  // retained earnings equal the cash profit and loss over the same span.
  std::erase_if(sums, [&](const auto& sum) {
    const auto type = types.find(sum.first);
    return type != types.end() && is_income_or_expense(type->second);
  });
  for (const auto& [account, sum] : cash_income_expense(db, {"", as_of, ""})) add(sums, account, sum);
  return balance_sheet(as_of, account_totals(db, sums));
}

}  // namespace quilby
