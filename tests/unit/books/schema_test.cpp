/*
 * Pins down the layout and starting rows of new books, and how init_db treats a database that is
 * new, current, older or unreadable. Most tests get books in memory from new_company, then compare
 * SQLite's own catalogue or selected rows with lists kept here. The upgrade and transaction tests
 * open the database themselves, so that they control what init_db finds. Many comparisons depend
 * on order: object names are sorted, columns follow their position and default accounts follow
 * their id. A change to the schema has to be matched in these lists.
 */
#include <gtest/gtest.h>

#include <map>

#include <sqlite3.h>

#include "books/corrupt_error.h"
#include "books_fixture.h"

namespace quilby {
namespace {

using testing::column_names;
using testing::new_company;
using Names = std::vector<std::string>;

// Maps each table to its columns in their stored order. The map sorts its keys byte by byte, as
// SQLite sorts names by default, so walking it gives table names in the order the catalogue query
// returns them. Columns added later by ALTER TABLE land at the end, which is why the order within
// a list matters.
const std::map<std::string, Names>& expected_tables() {
  // Built once on the first call and kept for the whole run, so the returned reference stays
  // valid.
  static const std::map<std::string, Names> tables = {
      {"account_month_totals", {"account_id", "month", "debits", "credits", "line_count"}},
      {"search_texts", {"text"}},
      {"accounts", {"id", "code", "name", "type", "description", "is_active", "created_at",
                    "parent_id", "schedule_e_line", "is_bank"}},
      {"transactions", {"id", "date", "description", "reference", "notes", "property_tag",
                        "created_at", "batch_id", "import_fp"}},
      {"transaction_lines", {"id", "transaction_id", "account_id", "debit", "credit", "memo",
                             "cleared", "reconciliation_id", "segment"}},
      {"reconciliations", {"id", "account_id", "statement_date", "statement_balance_cents",
                           "beginning_balance_cents", "cleared_balance_cents",
                           "outstanding_snapshot", "bank_posted_snapshot", "created_at"}},
      {"properties", {"id", "name", "sort_order", "address", "type_code"}},
      {"property_days", {"id", "property_tag", "year", "fair_days", "personal_days",
                         "updated_at"}},
      {"payees", {"id", "name", "default_account_id", "notes", "is_active", "created_at", "role",
                  "default_terms", "contact", "addr1", "addr2", "city", "state", "zip",
                  "country", "phone", "is_1099", "tax_id"}},
      {"budgets", {"id", "name", "fiscal_year", "property_tag", "created_at"}},
      {"budget_lines", {"id", "budget_id", "account_id", "period", "amount"}},
      {"book_close", {"id", "closed_through", "note", "updated_at"}},
      {"audit_log", {"id", "ts", "action", "entity", "entity_id", "summary", "detail"}},
      {"csv_mappings", {"id", "name", "header_key", "mapping_json", "created_at", "updated_at"}},
      {"statement_accounts", {"id", "statement_key", "label", "account_id", "created_at", "updated_at"}},
      {"company_profile", {"id", "company_name", "address1", "address2", "city", "state", "zip",
                           "country", "phone", "email", "website", "logo_data", "date_format",
                           "segment_required", "updated_at", "tax_id", "smtp_host", "smtp_port",
                           "smtp_security", "smtp_username", "smtp_password", "email_from",
                           "email_from_name", "dashboard_account_id"}},
      {"invoices", {"id", "customer_id", "invoice_number", "invoice_date", "due_date", "terms",
                    "status", "memo", "property_tag", "subtotal_cents", "total_cents",
                    "amount_paid_cents", "txn_id", "void_txn_id", "created_at", "updated_at"}},
      {"invoice_lines", {"id", "invoice_id", "description", "qty", "rate_cents", "amount_cents",
                         "income_account_id", "segment", "sort_order"}},
      {"invoice_payments", {"id", "invoice_id", "txn_id", "amount_cents", "paid_date",
                            "created_at"}},
      {"bills", {"id", "vendor_id", "bill_number", "bill_date", "due_date", "terms", "status",
                 "memo", "property_tag", "total_cents", "amount_paid_cents", "txn_id",
                 "void_txn_id", "created_at", "updated_at", "amount_credited_cents"}},
      {"bill_lines", {"id", "bill_id", "description", "amount_cents", "expense_account_id",
                      "segment", "sort_order"}},
      {"recurring_bill_lines", {"id", "recurring_id", "description", "amount_cents",
                                "expense_account_id", "segment", "sort_order"}},
      {"vendor_credit_lines", {"id", "credit_id", "description", "amount_cents",
                               "expense_account_id", "segment", "sort_order"}},
      {"bill_payments", {"id", "bill_id", "txn_id", "amount_cents", "paid_date", "created_at"}},
      {"recurring_bills", {"id", "vendor_id", "name", "frequency", "next_date", "terms", "memo",
                           "property_tag", "active", "created_at", "updated_at"}},
      {"vendor_credits", {"id", "vendor_id", "credit_number", "credit_date", "status", "memo",
                          "property_tag", "total_cents", "txn_id", "void_txn_id", "created_at",
                          "updated_at", "applied_cents"}},
      {"vendor_credit_applications", {"id", "credit_id", "bill_id", "amount_cents",
                                      "applied_date", "created_at"}},
      {"payments_1099", {"id", "vendor_id", "paid_date", "amount_cents", "memo", "created_at"}},
      {"purchase_orders", {"id", "vendor_id", "po_number", "po_date", "expected_date", "status",
                           "memo", "property_tag", "total_cents", "converted_bill_id",
                           "created_at", "updated_at"}},
      {"purchase_order_lines", {"id", "po_id", "description", "qty", "rate_cents",
                                "amount_cents", "expense_account_id", "segment", "sort_order"}},
      {"security_deposits", {"id", "tenant_id", "tenant_name", "property_tag", "unit",
                             "received_on", "amount_cents", "held_account_id", "reference",
                             "notes", "txn_id", "created_at", "updated_at"}},
      {"deposit_events", {"id", "deposit_id", "kind", "event_date", "amount_cents", "account_id",
                          "notes", "txn_id", "created_at"}},
      {"loans", {"id", "property_tag", "lender", "description", "loan_account_id",
                 "interest_account_id", "escrow_account_id", "original_cents", "opening_cents",
                 "opening_on", "rate_pct", "payment_cents", "escrow_cents", "opening_txn_id",
                 "notes", "is_active", "created_at", "updated_at"}},
      {"loan_payments", {"id", "loan_id", "kind", "pay_date", "total_cents", "interest_cents",
                         "principal_cents", "escrow_cents", "account_id", "txn_id", "notes",
                         "created_at"}},
      {"depreciation_items", {"id", "property_tag", "description", "kind", "cost_cents",
                              "land_cents", "placed_on", "life_years", "convention",
                              "disposed_on", "notes", "created_at"}},
      {"depreciation_postings", {"id", "property_tag", "year", "transaction_id", "amount_cents",
                                 "posted_at"}},
      {"mileage_postings", {"id", "property_tag", "year", "transaction_id", "amount_cents",
                            "miles", "posted_at"}},
      {"mileage", {"id", "trip_date", "property_tag", "purpose", "miles", "rate_cpm",
                   "amount_cents", "vehicle", "notes", "created_at"}},
      {"attachments", {"id", "entity_type", "entity_id", "filename", "mime", "bytes", "sha256",
                       "stored_name", "notes", "created_at"}},
  };
  return tables;
}

// Turns a list into one text such as "id, code, name", so a failed comparison shows both lists in
// full. An empty list gives empty text.
std::string joined(const Names& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Collects the first column of each row as text, in the order the query sets. Callers that need
// several columns join them in SQL.
Names query_names(SQLite::Database& db, const std::string& sql) {
  Names names;
  SQLite::Statement query(db, sql);
  while (query.executeStep()) names.push_back(query.getColumn(0).getString());
  return names;
}

// Works in both directions. The loop finds missing or misplaced columns, and a table that does not
// exist yields no columns and so differs as well. The final comparison of names catches a table
// that exists but is not listed.
TEST(NewDatabase, HasEveryTableWithItsColumnsInOrder) {
  auto db = new_company();
  Names expected_names;
  for (const auto& [table, columns] : expected_tables()) {
    expected_names.push_back(table);
    EXPECT_EQ(joined(column_names(db, table)), joined(columns)) << "table " << table;
  }
  // The filter drops SQLite's internal tables, such as sqlite_sequence, which AUTOINCREMENT brings
  // along.
  EXPECT_EQ(joined(query_names(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite_%' ORDER BY name")),
            joined(expected_names));
}

TEST(NewDatabase, HasEveryIndexAndTrigger) {
  auto db = new_company();
  // Must stay in name order to match the sorted query. The indexes SQLite creates by itself for
  // UNIQUE constraints have names starting with sqlite_ and are filtered out below.
  const Names indexes = {
      "idx_att_entity", "idx_bill_due",    "idx_bill_status",  "idx_bill_vendor",
      "idx_billl_bill", "idx_billpay_bill", "idx_dep_prop",    "idx_depev_dep",
      "idx_inv_customer", "idx_inv_due",   "idx_inv_status",   "idx_invl_invoice",
      "idx_invpay_inv", "idx_loanpay_loan", "idx_mileage_date", "idx_po_status",
      "idx_po_vendor",  "idx_pol_po",      "idx_recur_active", "idx_recurl_rec",
      "idx_t_batch",    "idx_t_check_number", "idx_t_date",      "idx_t_import_fp",  "idx_t_prop",       "idx_t_prop_date",
      "idx_tl_acct",    "idx_tl_acct_recon", "idx_tl_acct_txn_amounts", "idx_tl_recon",    "idx_tl_txn",       "idx_vc_status",
      "idx_vc_vendor",  "idx_vcl_credit",
  };
  EXPECT_EQ(joined(query_names(db, "SELECT name FROM sqlite_master WHERE type = 'index' "
                                   "AND name NOT LIKE 'sqlite_%' ORDER BY name")),
            joined(indexes));
  // Also in name order. This checks that the triggers exist under these names, not what they do.
  const Names triggers = {"trg_amt_line_delete",   "trg_amt_line_insert",
                          "trg_amt_line_update",   "trg_amt_txn_date",
                          "trg_amt_txn_delete",    "trg_close_line_delete", "trg_close_line_insert",
                          "trg_close_line_update", "trg_close_txn_delete",
                          "trg_close_txn_insert",  "trg_close_txn_update",
                          "trg_search_line_insert", "trg_search_line_update",
                          "trg_search_txn_insert", "trg_search_txn_update"};
  EXPECT_EQ(joined(query_names(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                   "ORDER BY name")),
            joined(triggers));
}

TEST(NewDatabase, StartsWithItsSingleRowsAndVersion) {
  auto db = new_company();
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), SCHEMA_VERSION);
  // Fixes the number itself, because the check above would pass for whatever value the constant
  // has. A new schema version needs this line changed, as well as the 6 in the test of the older
  // database.
  EXPECT_EQ(SCHEMA_VERSION, 6);
  // One row with id 1 and two empty texts gives "1::". A second row would add a comma and more
  // text, and a NULL in either column would make the joined value NULL, so the check covers the
  // row count and the empty defaults together.
  EXPECT_EQ(db.execAndGet("SELECT group_concat(id || ':' || closed_through || ':' || note) "
                          "FROM book_close").getString(),
            "1::");
  // Reads the defaults of the single profile row in one text: id, date format, mail port, mail
  // security, the segment setting and the dashboard account. COALESCE is needed for the last one,
  // since a NULL would turn the whole text into NULL.
  EXPECT_EQ(db.execAndGet("SELECT group_concat(id || '|' || date_format || '|' || smtp_port || "
                          "'|' || smtp_security || '|' || segment_required || '|' || "
                          "COALESCE(dashboard_account_id, 'null')) FROM company_profile")
                .getString(),
            "1|YYYY-MM-DD|587|tls|0|null");
  // No property names were passed to new_company, so there is nothing to seed.
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM properties").getInt(), 0);
}

// The accounts are compared by id and therefore in the order they were inserted, which is not
// quite code order: 2600 comes before 2500. Other tests rely on these ids; 23 is Sales Revenue and
// 28 is Rent Expense.
TEST(NewDatabase, HasTheDefaultChartInOrder) {
  auto db = new_company();
  // Code, name, type and the bank flag. The remaining columns are the same for the whole chart and
  // are filled in by the loop below.
  const char* expected[][4] = {
      {"1000", "Checking Account", "asset", "1"},   {"1010", "Savings Account", "asset", "1"},
      {"1050", "Petty Cash", "asset", "1"},         {"1100", "Accounts Receivable", "asset", "0"},
      {"1200", "Inventory", "asset", "0"},          {"1300", "Prepaid Expenses", "asset", "0"},
      {"1350", "Escrow Held by Lender", "asset", "0"}, {"1500", "Equipment", "asset", "0"},
      {"1510", "Accumulated Depreciation", "asset", "0"}, {"1600", "Vehicles", "asset", "0"},
      {"1900", "Other Assets", "asset", "0"},       {"2000", "Accounts Payable", "liability", "0"},
      {"2100", "Credit Cards", "liability", "0"},   {"2200", "Sales Tax Payable", "liability", "0"},
      {"2300", "Accrued Liabilities", "liability", "0"},
      {"2400", "Security Deposits Held", "liability", "0"},
      {"2600", "Mortgages Payable", "liability", "0"}, {"2500", "Long-term Debt", "liability", "0"},
      {"2900", "Other Liabilities", "liability", "0"}, {"3000", "Owner's Equity", "equity", "0"},
      {"3100", "Owner's Draw", "equity", "0"},      {"3200", "Retained Earnings", "equity", "0"},
      {"4000", "Sales Revenue", "income", "0"},     {"4100", "Service Revenue", "income", "0"},
      {"4200", "Product Revenue", "income", "0"},   {"4900", "Other Income", "income", "0"},
      {"5000", "Cost of Goods Sold", "expense", "0"}, {"6000", "Rent Expense", "expense", "0"},
      {"6010", "Utilities", "expense", "0"},        {"6020", "Insurance", "expense", "0"},
      {"6030", "Office Supplies", "expense", "0"},  {"6040", "Phone & Internet", "expense", "0"},
      {"6050", "Marketing & Advertising", "expense", "0"}, {"6060", "Travel", "expense", "0"},
      {"6070", "Meals & Entertainment", "expense", "0"},
      {"6080", "Professional Services", "expense", "0"},
      {"6090", "Payroll Expense", "expense", "0"},  {"6100", "Payroll Taxes", "expense", "0"},
      {"6150", "Mortgage Interest", "expense", "0"}, {"6200", "Depreciation", "expense", "0"},
      {"6300", "Bank Fees", "expense", "0"},        {"6900", "Other Expenses", "expense", "0"},
  };
  Names want;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Builds the text the query is expected to give. The first account becomes "1 1000 Checking
    // Account asset bank=1 active=1 desc='' parent=null line=''". The id is the position plus one,
    // because a new database numbers its rows from 1.
    want.push_back(std::to_string(i + 1) + " " + expected[i][0] + " " + expected[i][1] + " " +
                   expected[i][2] + " bank=" + expected[i][3] + " active=1 desc='' parent=null "
                   "line=''");
  }
  // Doubled quotes inside an SQL literal stand for one quote, so an empty description prints as
  // desc=''. The parent goes through COALESCE because joining a NULL would blank out the entire
  // row.
  const Names got = query_names(
      db, "SELECT id || ' ' || code || ' ' || name || ' ' || type || ' bank=' || is_bank || "
          "' active=' || is_active || ' desc=''' || description || ''' parent=' || "
          "COALESCE(parent_id, 'null') || ' line=''' || schedule_e_line || '''' "
          "FROM accounts ORDER BY id");
  EXPECT_EQ(got.size(), 42u);
  EXPECT_EQ(got, want);
}

// The return value tells whether the chart was replaced. The first half uses untouched books and
// expects true; the second adds a single payee and expects false with the old chart still there.
TEST(RentalChart, ReplacesTheChartOfNewBooksOnly) {
  auto db = new_company();
  ASSERT_TRUE(use_rental_chart(db));
  // Pairs each account name with its schedule_e_line, so "Repairs=repairs" checks both. The rows
  // come in code order, and an account missing from the chart would shorten the list.
  const Names lines = query_names(db, "SELECT name || '=' || schedule_e_line FROM accounts WHERE name IN "
                                      "('Rents Received', 'Repairs', 'Cleaning and Maintenance', 'Property Tax', "
                                      "'Mortgage Interest', 'Management Fees', 'Depreciation') ORDER BY code");
  EXPECT_EQ(lines, (Names{"Rents Received=", "Management Fees=management", "Cleaning and Maintenance=cleaning",
                          "Property Tax=taxes", "Mortgage Interest=mortgage", "Depreciation=depreciation",
                          "Repairs=repairs"}));
  // Two names from the default chart must be gone, which shows that the rental chart replaces it
  // and is not added to it.
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM accounts WHERE name IN ('Rent Expense', 'Sales Revenue')").getInt(), 0);
  // Account 1000 must still be marked as a bank account after the replacement.
  EXPECT_EQ(db.execAndGet("SELECT is_bank FROM accounts WHERE code = '1000'").getInt(), 1);

  // Books with a payee (or an entry) keep the chart they have.
  auto used = new_company();
  used.exec("INSERT INTO payees (name) VALUES ('Acme Plumbing')");
  EXPECT_FALSE(use_rental_chart(used));
  // A false result must also mean that nothing was touched: code 6000 still has its default name.
  EXPECT_EQ(used.execAndGet("SELECT name FROM accounts WHERE code = '6000'").getString(), "Rent Expense");
}

// Everything a second run could change: the schema, every row count, the version.
std::string database_state(SQLite::Database& db) {
  // Gathers everything into one text, so two states can be compared with a single check and a
  // failure shows what differs.
  std::string state = "user_version=" + db.execAndGet("PRAGMA user_version").getString() + "\n";
  // The sql column is NULL for the indexes SQLite makes by itself, hence the COALESCE. The fixed
  // order makes two snapshots comparable.
  SQLite::Statement objects(
      db, "SELECT type, name, COALESCE(sql, '') FROM sqlite_master ORDER BY type, name");
  Names tables;
  while (objects.executeStep()) {
    state += objects.getColumn(0).getString() + " " + objects.getColumn(1).getString() + ": " +
             objects.getColumn(2).getString() + "\n";
    // Only tables can be counted, so their names are kept for the loop that follows.
    if (objects.getColumn(0).getString() == "table")
      tables.push_back(objects.getColumn(1).getString());
  }
  for (const auto& table : tables) {
    // Table names come from the database's own catalogue.
    state += table + " rows=" +
             db.execAndGet("SELECT count(*) FROM \"" + table + "\"").getString() + "\n";
  }
  // The AUTOINCREMENT counters move on even when an inserted row is deleted again, so they show a
  // write that the row counts would miss.
  state += "sequences=" + db.execAndGet("SELECT group_concat(name || '=' || seq) FROM "
                                        "sqlite_sequence").getString();
  return state;
}

// Running init_db on finished books must be free of effects, as it would otherwise undo choices
// the user has made since.
TEST(InitDb, SecondRunChangesNothing) {
  auto db = new_company({{"Maple House", "Oak Flat"}, {}});
  // The flag rule would set this account back to 1 if it ran again. Changing it before the
  // snapshot lets the test notice that.
  db.exec("UPDATE accounts SET is_bank = 0 WHERE code = '1000'");  // the user's own choice
  const std::string before = database_state(db);
  // SQLite counts the rows inserted, updated and deleted on this connection, including those
  // changed by triggers. An update that leaves the row counts alone does not show in the snapshot,
  // but it does show here.
  const int changes_before = sqlite3_total_changes(db.getHandle());
  // The extra name must not be added, since these books already have their properties.
  init_db(db, {{"Maple House", "Oak Flat", "Third"}, {}});
  EXPECT_EQ(database_state(db), before);
  EXPECT_EQ(sqlite3_total_changes(db.getHandle()), changes_before);
}

TEST(InitDb, SeedsPropertiesFromTheRegistryOnce) {
  // The repeated name is skipped but still uses up its position, so Elm gets sort order 3 and not
  // 2.
  auto db = new_company({{"Maple House", "Oak Flat", "Maple House", "Elm"}, {}});
  EXPECT_EQ(joined(query_names(db, "SELECT name || '@' || sort_order || ' type=' || type_code "
                                   "FROM properties ORDER BY id")),
            "Maple House@0 type=1, Oak Flat@1 type=1, Elm@3 type=1");
}

// SQLite does not allow a BEGIN inside an open transaction, so init_db has to cope with one its
// caller has already started, and must not commit it. If it did, the tables would survive the
// rollback checked below.
TEST(InitDb, RunsWhollyInsideTheCallersTransaction) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configure_connection(db);
  {
    // The destructor of this object rolls back unless commit was called, which is why the inner
    // block matters: the checks have to run after it ends.
    SQLite::Transaction outer(db);
    init_db(db);
    // Dropped without commit: the caller's rollback takes the whole schema with it.
  }
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 0);
  // The version is stored in the database itself, so it goes back with the rollback. A version
  // left at 6 beside missing tables would make the next run believe the upgrade steps were done.
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 0);
}

// The version is already current here, so this shows that missing columns and indexes are restored
// whatever the version says, while the numbered upgrade steps are not repeated.
TEST(InitDb, AddsMissingColumnsToAnUpToDateDatabase) {
  auto db = new_company();
  // Dropping the column also discards the flags of the default bank accounts. The last check
  // depends on that.
  db.exec("ALTER TABLE accounts DROP COLUMN is_bank");
  db.exec("DROP INDEX idx_t_batch");
  init_db(db);
  // A column that is added back goes to the end of the table. is_bank is the last column of
  // accounts in new books too, so the order stays the same.
  EXPECT_EQ(column_names(db, "accounts").back(), "is_bank");
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'idx_t_batch'").getInt(),
            1);
  // The steps are behind it already, so the flags are not set again.
  EXPECT_EQ(db.execAndGet("SELECT sum(is_bank) FROM accounts").getInt(), 0);
}

// One account to insert, with the flag the rule should give it when it starts unflagged.
struct BankFlagCase {
  const char* code;
  const char* name;
  const char* type;
  int expected;
};

// To be flagged, an account must be an asset, have a numeric code in the low thousands and not
// have a name that points to money owed. Code 0001030 passes because codes are compared as
// numbers; as text it would sort below 1000. Codes 1030 to 1034 are in range and fail by name
// alone, and "DUE FROM" shows that case does not matter. Letters or a leading blank in the code
// rule it out.
TEST(BankFlagRule, MarksCashAccountsOnly) {
  const BankFlagCase cases[] = {
      {"1020", "Business Checking", "asset", 1},
      {"1099", "Cash Drawer", "asset", 1},
      {"1099.5", "Sub Cash", "asset", 1},
      {"0001030", "Padded Code", "asset", 1},
      {"1040", "Money Market", "liability", 0},
      {"1030", "Loan to Owner", "asset", 0},
      {"1031", "Rent Receivable", "asset", 0},
      {"1032", "DUE FROM Partner", "asset", 0},
      {"1033", "Note Held", "asset", 0},
      {"1034", "Employee Advance", "asset", 0},
      {"1100x", "Above Range", "asset", 0},
      {"999", "Below Range", "asset", 0},
      {"A1000", "Letter First", "asset", 0},
      {" 1000", "Blank First", "asset", 0},
  };
  auto db = new_company();
  // Removes the default chart, so the table holds nothing but the cases.
  db.exec("DELETE FROM accounts");
  SQLite::Statement insert(db, "INSERT INTO accounts (code, name, type) VALUES (?, ?, ?)");
  for (const auto& c : cases) {
    insert.bind(1, c.code);
    insert.bind(2, c.name);
    insert.bind(3, c.type);
    insert.exec();
    // SQLite refuses new bindings on a statement that has run and not been reset, so without this
    // the second case would fail.
    insert.reset();
  }
  db.exec("UPDATE accounts SET is_bank = 1 WHERE code = '999'");  // never cleared
  // The same SQL text the library exports, run directly, so the rule is tested apart from the
  // upgrade steps.
  db.exec(BANK_FLAG_DEFAULT_SQL);
  for (const auto& c : cases) {
    SQLite::Statement flag(db, "SELECT is_bank FROM accounts WHERE code = ?");
    flag.bind(1, c.code);
    // Stops the test if the row is missing, because there would be no column to read below.
    ASSERT_TRUE(flag.executeStep());
    // The table gives 0 for code 999, which is what the rule alone would choose. That account was
    // flagged by hand before the rule ran, and the rule sets flags without taking them away, so 1
    // is expected.
    const int expected = std::string(c.code) == "999" ? 1 : c.expected;
    EXPECT_EQ(flag.getColumn(0).getInt(), expected) << c.code << " " << c.name << " " << c.type;
  }
}

// One statement and the exact message it must produce.
struct WriteStep {
  const char* sql;
  const char* error;  // "" = the write goes through
};

// Runs one chain of writes against a single database. SQLite checks foreign keys only on
// connections where they are switched on, so the foreign key failures also show that new_company
// leaves them on.
TEST(Constraints, UniqueKeysForeignKeysAndCascades) {
  // Order matters, since later steps use ids made by earlier ones. Bills 1 and 2 share a number,
  // which is allowed. Credit 1 is applied to bill 1, so neither of them can be deleted; bill 2 and
  // credit 2 carry the lines and can go. Two transactions without import_fp do not clash, because
  // NULLs count as different under UNIQUE. Accounts 23 and 28 come from the default chart.
  const WriteStep steps[] = {
      {"INSERT INTO payees (name) VALUES ('Tenant')", ""},
      {"INSERT INTO payees (name) VALUES ('Tenant')", "UNIQUE constraint failed: payees.name"},
      {"INSERT INTO transactions (date, description, import_fp) VALUES ('2025-01-01', 'a', 'f')",
       ""},
      {"INSERT INTO transactions (date, description, import_fp) VALUES ('2025-01-02', 'b', 'f')",
       "UNIQUE constraint failed: transactions.import_fp"},
      {"INSERT INTO transactions (date, description) VALUES ('2025-01-03', 'c'), "
       "('2025-01-04', 'd')", ""},
      {"INSERT INTO property_days (property_tag, year) VALUES ('Elm', 2024), ('Elm', 2024)",
       "UNIQUE constraint failed: property_days.property_tag, property_days.year"},
      {"INSERT INTO accounts (code, name, type) VALUES ('7000', 'Odd', 'other')",
       "CHECK constraint failed: type IN ('asset','liability','equity','income','expense')"},
      {"INSERT INTO book_close (id) VALUES (2)", "CHECK constraint failed: id = 1"},
      {"INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date) "
       "VALUES (1, 'INV-1', '2025-01-01', '2025-01-31')", ""},
      {"INSERT INTO invoices (invoice_number, invoice_date, due_date) "
       "VALUES ('INV-1', '2025-01-01', '2025-01-31')",
       "UNIQUE constraint failed: invoices.invoice_number"},
      {"INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date) "
       "VALUES (99, 'INV-9', '2025-01-01', '2025-01-31')", "FOREIGN KEY constraint failed"},
      {"INSERT INTO invoice_lines (invoice_id, income_account_id) VALUES (1, 23)", ""},
      {"INSERT INTO invoice_payments (invoice_id, paid_date) VALUES (1, '2025-01-10')", ""},
      {"INSERT INTO bills (bill_number, bill_date, due_date) VALUES ('7', '2025-01-01', "
       "'2025-02-01'), ('7', '2025-01-01', '2025-02-01')", ""},
      {"INSERT INTO bill_lines (bill_id, expense_account_id) VALUES (2, 28)", ""},
      {"INSERT INTO bill_payments (bill_id, paid_date) VALUES (2, '2025-01-10')", ""},
      {"INSERT INTO vendor_credits (credit_date) VALUES ('2025-01-05'), ('2025-01-06')", ""},
      {"INSERT INTO vendor_credit_lines (credit_id, expense_account_id) VALUES (2, 28)", ""},
      {"INSERT INTO vendor_credit_applications (credit_id, bill_id, amount_cents, applied_date) "
       "VALUES (1, 1, 500, '2025-01-06')", ""},
      {"DELETE FROM bills WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"DELETE FROM vendor_credits WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"INSERT INTO recurring_bills (next_date) VALUES ('2025-02-01')", ""},
      {"INSERT INTO recurring_bill_lines (recurring_id, expense_account_id) VALUES (1, 28)", ""},
      {"INSERT INTO purchase_orders (po_number, po_date) VALUES ('PO-1', '2025-01-01')", ""},
      {"INSERT INTO purchase_orders (po_number, po_date) VALUES ('PO-1', '2025-01-01')",
       "UNIQUE constraint failed: purchase_orders.po_number"},
      {"INSERT INTO purchase_order_lines (po_id, expense_account_id) VALUES (1, 28)", ""},
      {"INSERT INTO security_deposits (received_on) VALUES ('2025-01-01')", ""},
      {"INSERT INTO deposit_events (deposit_id, kind, event_date) VALUES (1, 'interest', "
       "'2025-06-01')", ""},
      {"INSERT INTO loans (opening_on) VALUES ('2025-01-01')", ""},
      {"INSERT INTO loan_payments (loan_id, pay_date) VALUES (1, '2025-02-01')", ""},
      {"INSERT INTO depreciation_postings (property_tag, year) VALUES ('Elm', 2024)", ""},
      {"INSERT INTO depreciation_postings (property_tag, year) VALUES ('Elm', 2024)",
       "UNIQUE constraint failed: depreciation_postings.property_tag, depreciation_postings.year"},
      {"INSERT INTO mileage_postings (property_tag, year) VALUES ('Elm', 2024)", ""},
      {"INSERT INTO mileage_postings (property_tag, year) VALUES ('Elm', 2024)",
       "UNIQUE constraint failed: mileage_postings.property_tag, mileage_postings.year"},
      {"DELETE FROM invoices", ""},
      {"DELETE FROM bills WHERE id = 2", ""},
      {"DELETE FROM vendor_credits WHERE id = 2", ""},
      {"DELETE FROM recurring_bills", ""},
      {"DELETE FROM purchase_orders", ""},
      {"DELETE FROM security_deposits", ""},
      {"DELETE FROM loans", ""},
  };
  auto db = new_company();
  for (const auto& step : steps) {
    // Declared inside the loop so that it starts empty for each step. It stays empty when the
    // write succeeds, which matches the empty text in the table.
    std::string error;
    try {
      db.exec(step.sql);
    } catch (const SQLite::Exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, step.error) << step.sql;
  }
  // Every deleted document took its lines, payments and events with it.
  std::string left;
  // Lists the tables whose rows belong to the deleted documents. vendor_credit_applications is
  // left out on purpose: its one row still ties credit 1 to bill 1, and both remain.
  for (const char* table : {"invoice_lines", "invoice_payments", "bill_lines", "bill_payments",
                            "vendor_credit_lines", "recurring_bill_lines", "purchase_order_lines",
                            "deposit_events", "loan_payments"}) {
    left += std::string(table) + "=" +
            db.execAndGet(std::string("SELECT count(*) FROM ") + table).getString() + " ";
  }
  // The trailing blank is part of the text, because the loop adds one after each count.
  EXPECT_EQ(left,
            "invoice_lines=0 invoice_payments=0 bill_lines=0 bill_payments=0 "
            "vendor_credit_lines=0 recurring_bill_lines=0 purchase_order_lines=0 "
            "deposit_events=0 loan_payments=0 ");
}

// Takes a small database with version 0 through the whole upgrade and checks one visible result
// for each kind of change: amounts, dates, columns and bank flags.
TEST(SchemaSteps, OlderDatabaseIsBroughtUpToVersion) {
  // An early layout: amounts in currency units, dates as typed, no later columns.
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configure_connection(db);
  db.exec("CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE, "
          "name TEXT NOT NULL, type TEXT NOT NULL, description TEXT DEFAULT '', "
          "is_active INTEGER DEFAULT 1, created_at TEXT DEFAULT (datetime('now')))");
  db.exec("CREATE TABLE transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, "
          "description TEXT NOT NULL, reference TEXT DEFAULT '', notes TEXT DEFAULT '', "
          "created_at TEXT DEFAULT (datetime('now')))");
  db.exec("CREATE TABLE transaction_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, "
          "transaction_id INTEGER NOT NULL REFERENCES transactions(id) ON DELETE CASCADE, "
          "account_id INTEGER NOT NULL REFERENCES accounts(id), debit INTEGER DEFAULT 0, "
          "credit INTEGER DEFAULT 0, memo TEXT DEFAULT '')");
  // The balances are REAL columns with other names than today's, so the upgrade has to convert the
  // values and also reshape the table.
  db.exec("CREATE TABLE reconciliations (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER "
          "NOT NULL, statement_date TEXT NOT NULL, statement_balance REAL, beginning_balance REAL, "
          "cleared_balance REAL)");
  db.exec("INSERT INTO accounts (code, name, type) VALUES ('1000', 'Bank', 'asset'), "
          "('4000', 'Rent', 'income')");
  // A date without dashes, which the upgrade must rewrite as 2024-01-05.
  db.exec("INSERT INTO transactions (date, description) VALUES ('20240105', 'rent')");
  // An INTEGER column in SQLite still stores 12.34 as a fraction, because it cannot be turned into
  // a whole number without loss. This is how amounts in currency units end up in these columns.
  db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) "
          "VALUES (1, 1, 12.34, 0), (1, 2, 0, 12.34)");
  // The statement date is an ISO week date: week 5 of 2024 begins on Monday 29 January, so day 3
  // is Wednesday 31 January.
  db.exec("INSERT INTO reconciliations (account_id, statement_date, statement_balance, "
          "beginning_balance, cleared_balance) VALUES (1, '2024-W05-3', 12.34, 0, 12.34)");
  Names backups;
  // The second member of the setup is called with a tag during the upgrade. The lambda only
  // records the tags, which lets the test check how many calls are made and in what order.
  init_db(db, {{}, [&backups](const std::string& tag) { backups.push_back(tag); }});

  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 6);
  // Three calls are expected although the version ends at 6, so the later steps ask for no backup
  // here.
  EXPECT_EQ(joined(backups), "pre-cents-migration, pre-schema-v2, pre-schema-v3");
  // The amounts must come out as whole numbers: 12.34 becomes 1234, and a value still stored as a
  // fraction would print with a decimal point.
  EXPECT_EQ(db.execAndGet("SELECT group_concat(debit || '/' || credit) FROM transaction_lines")
                .getString(),
            "1234/0,0/1234");
  EXPECT_EQ(db.execAndGet("SELECT date FROM transactions").getString(), "2024-01-05");
  EXPECT_EQ(db.execAndGet("SELECT statement_date || ' ' || statement_balance_cents || ' ' || "
                          "cleared_balance_cents FROM reconciliations").getString(),
            "2024-01-31 1234 1234");
  // After the upgrade the table must have the same columns in the same order as in new books, with
  // the old balance columns gone.
  EXPECT_EQ(joined(column_names(db, "reconciliations")),
            joined(expected_tables().at("reconciliations")));
  // The flag rule has run as part of the upgrade: the asset with code 1000 is marked and the
  // income account is not.
  EXPECT_EQ(db.execAndGet("SELECT group_concat(code || '=' || is_bank) FROM accounts").getString(),
            "1000=1,4000=0");
}

// A date that cannot be read must stop the upgrade with a message that names the records, and the
// database must stay as it was.
TEST(SchemaSteps, UnreadableDatesStopTheUpgradeAndChangeNothing) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configure_connection(db);
  // This one table is enough, because the upgrade is expected to stop before the rest of the
  // schema matters.
  db.exec("CREATE TABLE transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, "
          "description TEXT NOT NULL)");
  // Fourteen rows with a month and, up to the ninth, a day of one digit. That is four more than
  // the message lists, so the shortened ending is tested as well.
  for (int i = 1; i <= 14; ++i) {
    db.exec("INSERT INTO transactions (date, description) VALUES ('2024-1-" + std::to_string(i) +
            "', 'x')");
  }
  // Marks the steps up to version 2 as done, so init_db carries on from there.
  db.exec("PRAGMA user_version = 2");
  try {
    init_db(db);
    // Without this the test would pass silently if init_db accepted the dates.
    ADD_FAILURE() << "the upgrade went ahead";
  } catch (const DatabaseCorruptError& error) {
    std::string listing;
    // Rebuilds the list for the first ten rows, separated by semicolons. It begins with
    // "transactions id=1: '2024-1-1'; transactions id=2: '2024-1-2'".
    for (int i = 1; i <= 10; ++i)
      listing += (i > 1 ? "; " : "") + std::string("transactions id=") + std::to_string(i) +
                 ": '2024-1-" + std::to_string(i) + "'";
    EXPECT_EQ(std::string(error.what()),
              "This database contains dates that cannot be understood: " + listing +
                  " (+4 more). Restore a backup or correct these records with a SQLite tool "
                  "before unlocking — Quilby will not guess replacement dates.");
  }
  // The version must still be 2, so that the next attempt runs the same checks again once the
  // dates have been corrected.
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 2);
  // There is no outer transaction here, so init_db itself has to undo whatever it created before
  // it failed. sqlite_sequence is there because the table above uses AUTOINCREMENT.
  EXPECT_EQ(joined(query_names(db, "SELECT name FROM sqlite_master ORDER BY name")),
            "sqlite_sequence, transactions");
}

}  // namespace
}  // namespace quilby
