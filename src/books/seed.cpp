// The rows a company starts with: its properties from the registry and the
// default chart of accounts, each only into an empty table.
#include <SQLiteCpp/Statement.h>

#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

struct DefaultAccount {
  // Must be unique within the chart: the seeding insert has no OR IGNORE, so a repeated code
  // throws.
  const char* code;
  const char* name;
  // One of the five values the CHECK on accounts.type allows.
  const char* type;
};

// Ids follow this order; 2600 comes before 2500 on purpose.
constexpr DefaultAccount kDefaultChart[] = {
    {"1000", "Checking Account", "asset"},
    {"1010", "Savings Account", "asset"},
    {"1050", "Petty Cash", "asset"},
    {"1100", "Accounts Receivable", "asset"},
    {"1200", "Inventory", "asset"},
    {"1300", "Prepaid Expenses", "asset"},
    {"1350", "Escrow Held by Lender", "asset"},
    {"1500", "Equipment", "asset"},
    {"1510", "Accumulated Depreciation", "asset"},
    {"1600", "Vehicles", "asset"},
    {"1900", "Other Assets", "asset"},
    {"2000", "Accounts Payable", "liability"},
    {"2100", "Credit Cards", "liability"},
    {"2200", "Sales Tax Payable", "liability"},
    {"2300", "Accrued Liabilities", "liability"},
    {"2400", "Security Deposits Held", "liability"},
    {"2600", "Mortgages Payable", "liability"},
    {"2500", "Long-term Debt", "liability"},
    {"2900", "Other Liabilities", "liability"},
    {"3000", "Owner's Equity", "equity"},
    {"3100", "Owner's Draw", "equity"},
    {"3200", "Retained Earnings", "equity"},
    {"4000", "Sales Revenue", "income"},
    {"4100", "Service Revenue", "income"},
    {"4200", "Product Revenue", "income"},
    {"4900", "Other Income", "income"},
    {"5000", "Cost of Goods Sold", "expense"},
    {"6000", "Rent Expense", "expense"},
    {"6010", "Utilities", "expense"},
    {"6020", "Insurance", "expense"},
    {"6030", "Office Supplies", "expense"},
    {"6040", "Phone & Internet", "expense"},
    {"6050", "Marketing & Advertising", "expense"},
    {"6060", "Travel", "expense"},
    {"6070", "Meals & Entertainment", "expense"},
    {"6080", "Professional Services", "expense"},
    {"6090", "Payroll Expense", "expense"},
    {"6100", "Payroll Taxes", "expense"},
    {"6150", "Mortgage Interest", "expense"},
    {"6200", "Depreciation", "expense"},
    {"6300", "Bank Fees", "expense"},
    {"6900", "Other Expenses", "expense"},
};

}  // namespace

// One existing row is enough to skip the seeding, so properties deleted or renamed later do not
// come back. sort_order is the position in names, not a running count: for Elm, Elm, Oak the
// second Elm is ignored and Oak gets 2, which leaves a gap but keeps the order.
void seed_properties(SQLite::Database& db, const std::vector<std::string>& names) {
  if (has_rows(db, "properties")) return;
  // A name already inserted (a duplicate in the registry) is skipped.
  SQLite::Statement insert(db, "INSERT OR IGNORE INTO properties (name, sort_order) VALUES (?, ?)");
  for (std::size_t i = 0; i < names.size(); ++i) {
    insert.bind(1, names[i]);
    insert.bind(2, static_cast<int64_t>(i));
    insert.exec();
    // SQLite refuses new bindings on a statement that has run until it is reset.
    insert.reset();
  }
}

// Needs the column upgrades first, because parent_id and schedule_e_line are not in the first
// definition of accounts. It opens no transaction: if an insert fails and the caller does not roll
// back, the rows already written make the next run return at once with a partial chart.
void seed_accounts(SQLite::Database& db) {
  if (has_rows(db, "accounts")) return;
  SQLite::Statement insert(
      db, "INSERT INTO accounts (code, name, type, description, is_active, parent_id, "
          "schedule_e_line) VALUES (?, ?, ?, '', 1, NULL, '')");
  for (const auto& account : kDefaultChart) {
    insert.bind(1, account.code);
    insert.bind(2, account.name);
    insert.bind(3, account.type);
    insert.exec();
    insert.reset();
  }
  // Runs after the loop so that it finds the new accounts; the insert above sets no bank flag.
  db.exec(BANK_FLAG_DEFAULT_SQL);
}

}  // namespace quilby::detail
