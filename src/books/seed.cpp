// The rows a company starts with: its properties from the registry and the
// default chart of accounts, each only into an empty table; and the rental
// starting chart offered at creation instead of the default one.
#include <SQLiteCpp/Statement.h>

#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

// The type has to be one of the five words the CHECK on accounts accepts, or the insert fails.
struct DefaultAccount {
  const char* code;
  const char* name;
  const char* type;
  // Rows that give three values leave this as an empty string, so insert_chart binds text and not
  // NULL: Checking Account gets '', while Advertising in the rental chart gets 'advertising'.
  const char* schedule_e_line = "";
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

// A landlord's chart: the balance-sheet accounts the postings look for, rents,
// and every Schedule E expense line with an account of its own.
constexpr DefaultAccount kRentalChart[] = {
    {"1000", "Checking Account", "asset"},
    {"1010", "Savings Account", "asset"},
    {"1100", "Accounts Receivable", "asset"},
    {"1300", "Prepaid Expenses", "asset"},
    {"1350", "Escrow Held by Lender", "asset"},
    {"1400", "Buildings", "asset"},
    {"1410", "Land", "asset"},
    {"1420", "Improvements", "asset"},
    {"1510", "Accumulated Depreciation", "asset"},
    {"2000", "Accounts Payable", "liability"},
    {"2100", "Credit Cards", "liability"},
    {"2400", "Security Deposits Held", "liability"},
    {"2600", "Mortgages Payable", "liability"},
    {"3000", "Owner's Equity", "equity"},
    {"3100", "Owner's Draw", "equity"},
    {"3200", "Retained Earnings", "equity"},
    {"4000", "Rents Received", "income"},
    {"4010", "Late Fees", "income"},
    {"4020", "Laundry and Other Rental Income", "income"},
    {"4900", "Other Income", "income"},
    {"6000", "Advertising", "expense", "advertising"},
    {"6010", "Utilities", "expense", "utilities"},
    {"6020", "Insurance", "expense", "insurance"},
    {"6030", "Supplies", "expense", "supplies"},
    {"6040", "Legal and Professional Fees", "expense", "legal"},
    {"6050", "Management Fees", "expense", "management"},
    {"6060", "Auto and Travel", "expense", "auto_travel"},
    {"6070", "Cleaning and Maintenance", "expense", "cleaning"},
    {"6080", "Commissions", "expense", "commissions"},
    {"6100", "Property Tax", "expense", "taxes"},
    {"6150", "Mortgage Interest", "expense", "mortgage"},
    {"6160", "Other Interest", "expense", "other_interest"},
    {"6200", "Depreciation", "expense", "depreciation"},
    {"6300", "Bank Fees", "expense", "other"},
    {"6400", "Repairs", "expense", "repairs"},
    {"6900", "Other Expenses", "expense", "other"},
};

// Taking the array by reference lets N be deduced, so charts of different lengths share this code.
// Rows go in one by one in array order, which ties ids to that order: in a new accounts table 2600
// becomes id 17 and 2500 id 18. A code already present breaks the UNIQUE rule and throws, so
// callers make sure accounts is empty first.
template <std::size_t N>
void insert_chart(SQLite::Database& db, const DefaultAccount (&chart)[N]) {
  // parent_id and schedule_e_line are not in the first definition of accounts, and SQLite resolves
  // column names when it prepares a statement, so the column upgrade has to come before this.
  SQLite::Statement insert(
      db, "INSERT INTO accounts (code, name, type, description, is_active, parent_id, "
          "schedule_e_line) VALUES (?, ?, ?, '', 1, NULL, ?)");
  for (const auto& account : chart) {
    insert.bind(1, account.code);
    insert.bind(2, account.name);
    insert.bind(3, account.type);
    insert.bind(4, account.schedule_e_line);
    insert.exec();
    // SQLite refuses new bindings on a statement that was stepped and not reset.
    insert.reset();
  }
  // Placed after the loop so that it runs with the whole chart in place.
  db.exec(BANK_FLAG_DEFAULT_SQL);
}

}  // namespace

// A single existing property stops the seeding, so names that join the list later are not added
// here. An empty list leaves the table empty, and a later call can still seed it.
void seed_properties(SQLite::Database& db, const std::vector<std::string>& names) {
  if (has_rows(db, "properties")) return;
  // A name already inserted (a duplicate in the registry) is skipped.
  SQLite::Statement insert(db, "INSERT OR IGNORE INTO properties (name, sort_order) VALUES (?, ?)");
  for (std::size_t i = 0; i < names.size(); ++i) {
    insert.bind(1, names[i]);
    // The position in the list becomes the sort order, and a skipped duplicate leaves a gap: A, B,
    // A, C are stored with 0, 1 and 3.
    insert.bind(2, static_cast<int64_t>(i));
    insert.exec();
    insert.reset();
  }
}

// One account of any kind holds the default chart back; this keeps a repeated call from running
// into the UNIQUE codes.
void seed_accounts(SQLite::Database& db) {
  if (has_rows(db, "accounts")) return;
  insert_chart(db, kDefaultChart);
}

}  // namespace quilby::detail

namespace quilby {

// Replaces every account, not just the default ones, and returns false with nothing changed once
// there are entry lines or payees, since both refer to accounts by id.
bool use_rental_chart(SQLite::Database& db) {
  if (detail::has_rows(db, "transaction_lines") || detail::has_rows(db, "payees")) return false;
  // The old rows must go first because the charts share codes such as 1000. AUTOINCREMENT does not
  // reuse ids: if the 42 default accounts took ids 1 to 42, the rental chart starts at 43.
  db.exec("DELETE FROM accounts");
  detail::insert_chart(db, detail::kRentalChart);
  return true;
}

}  // namespace quilby
