/*
 * Tests the figures behind cash-basis and tax reports: sharing a payment over document lines,
 * finding the ledger entries that belong to documents, and choosing tax columns, the tax period
 * and the Form 8825 line. The first tests call plain functions with small tables of cases. The
 * CashBasisRows tests fill an in-memory book instead: SetUp seeds accounts and January entries, a
 * test may add documents by SQL, and rows() reads the result through income_expense_rows. The
 * January data is present in every fixture test, so tests with their own data use March or a
 * January day the seeded entries leave free.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "books/schema.h"
#include "ledger/posting.h"
#include "reports/cash_basis.h"
#include "reports/form_8825.h"
#include "reports/tax_columns.h"

namespace quilby {
namespace {

// The shares must add up to the payment even when rounding alone would not. For 100.00 over lines
// of 200.00 and 100.00 the first share is 6666.67 cents, rounded to 6667, and 3333 remain. For one
// cent over two equal lines both halves would round to 0, so the second line has to take the cent
// left over.
TEST(SpreadPayment, SharesRoundHalfToEvenAndAddUpToThePayment) {
  struct Case {
    Cents paid;
    std::vector<Cents> lines;
    std::vector<Cents> shares;
  };
  const Case cases[] = {
      {10'000, {20'000, 10'000}, {6'667, 3'333}},
      {1, {5, 5}, {0, 1}},          // an exact half goes to the even neighbour
      {2, {3, 1}, {2, 0}},          // 1.5 rounds up to 2
      {500, {0, 0}, {0, 0}},        // lines totalling nothing take nothing
      {700, {1'000}, {700}},        // one line takes the whole payment
      {-300, {200, 100}, {-200, -100}},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::spread_payment(c.paid, c.lines), c.shares) << c.paid;
}

TEST(ExcludedTxnIds, OlderDatabasesWithoutDocumentTablesGiveNothing) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  EXPECT_TRUE(detail::excluded_txn_ids(db).empty());
  // Only txn_id exists here, without the void_txn_id column that the full schema has, so the
  // lookup must cope with missing columns as well as missing tables.
  db.exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, txn_id INTEGER)");
  // The NULL stands for an invoice with no ledger entry; it must be skipped and not turn up as id
  // 0.
  db.exec("INSERT INTO invoices (txn_id) VALUES (4), (NULL), (9)");
  EXPECT_EQ(detail::excluded_txn_ids(db), (std::set<std::int64_t>{4, 9}));
}

// The first list fixes the order, so Oak precedes Maple although the tags come the other way
// round. Idle has no figures and gets no column. Zeta and Alpha are sorted by name, while
// (Unassigned) is held back to the end, where plain sorting would put it first because a
// parenthesis sorts before letters.
TEST(TaxColumns, DefinedPropertiesFirstThenOtherTagsThenUnassigned) {
  EXPECT_EQ(order_columns({"Oak", "Maple", "Idle"}, {"(Unassigned)", "Maple", "Zeta", "Alpha", "Oak"}),
            (std::vector<std::string>{"Oak", "Maple", "Alpha", "Zeta", "(Unassigned)"}));
}

TEST(TaxColumns, PeriodDefaultsAndBasis) {
  struct Case {
    std::optional<std::string> end, basis;
    std::string want_basis;
    int want_year;  // 0: the previous calendar year
  };
  // Only the exact lower-case word accrual selects that basis; ACCRUAL falls back to cash. An end
  // date that cannot be read is treated like a missing one and gives the default year.
  const Case cases[] = {
      {"2023-06-30", std::nullopt, "cash", 2023},
      {"2023-12-31", "accrual", "accrual", 2023},
      {"2023-12-31", "ACCRUAL", "cash", 2023},
      {"garbage", "cash", "cash", 0},
      {std::nullopt, std::nullopt, "cash", 0},
  };
  // The expected default year is taken from the function itself, so the test does not go stale
  // when the calendar year changes.
  const TaxPeriod defaults = tax_period(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(defaults.start, std::to_string(defaults.year) + "-01-01");
  EXPECT_EQ(defaults.end, std::to_string(defaults.year) + "-12-31");
  for (const Case& c : cases) {
    const TaxPeriod period = tax_period(std::nullopt, c.end, c.basis);
    EXPECT_EQ(period.basis, c.want_basis);
    EXPECT_EQ(period.year, c.want_year ? c.want_year : defaults.year);
  }
}

TEST(Form8825Lines, WageWordsComeFirstThenTheScheduleELine) {
  struct Case {
    const char* name;
    const char* stored;
    std::string_view line;
  };
  // Salaries stays on 13 although repairs is stored for it, so a wage word in the name beats the
  // stored value. Without such a word a known stored value decides: Lawn care with insurance gives
  // 7. A stored value that matches nothing, like stale, does not stop a line from being found.
  const Case cases[] = {
      {"Salaries", "repairs", "13"},      {"Payroll Taxes", "", "13"},      {"Mortgage Interest", "", "8"},
      {"Loan interest", "", "8"},         {"HOA dues", "", "17"},           {"Lawn care", "insurance", "7"},
      {"Property management", "", "17"},  {"Depreciation", "", "14"},       {"Lawn care", "stale", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(form_8825_line_for(c.name, c.stored), c.line) << c.name;
}

// A voided invoice of 300.00 (200.00 rent, 100.00 fees) dated 2025-01-01 and
// voided 2025-01-31, with 100.00 paid on it on 2025-01-31, and an untagged
// 50.00 repair on 2025-01-01; the accounts are those init_db seeds.
class CashBasisRows : public ::testing::Test {
 protected:
  // init_db has to run first, because id() looks up the accounts it creates. Amounts are in cents
  // and each entry balances; entry 2 mirrors entry 1 with debits and credits swapped.
  void SetUp() override {
    init_db(db);
    db.exec("INSERT INTO transactions (id, date, description, property_tag) VALUES "
            "(1, '2025-01-01', 'Invoice', 'Maple'), (2, '2025-01-31', 'Void', 'Maple'), "
            "(3, '2025-01-31', 'Payment', 'Maple'), (4, '2025-01-01', 'Repair', NULL)");
    db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES "
            "(1, " + id("1100") + ", 30000, 0), (1, " + id("4000") + ", 0, 20000), (1, " + id("4100") + ", 0, 10000), "
            "(2, " + id("4000") + ", 20000, 0), (2, " + id("4100") + ", 10000, 0), (2, " + id("1100") + ", 0, 30000), "
            "(3, " + id("1000") + ", 10000, 0), (3, " + id("1100") + ", 0, 10000), "
            "(4, " + id("6900") + ", 5000, 0), (4, " + id("1000") + ", 0, 5000)");
    // txn_id and void_txn_id tie the invoice to entries 1 and 2, which is how the cash basis can
    // leave both out and count the payment instead.
    db.exec("INSERT INTO invoices (id, invoice_number, invoice_date, due_date, status, property_tag, txn_id, void_txn_id) "
            "VALUES (1, 'INV-1', '2025-01-01', '2025-01-31', 'void', 'Maple', 1, 2)");
    // The first line has a segment of its own, Oak, and the second an empty one. The ledger lines
    // above carry none, so the two bases can show different tags for the same income.
    db.exec("INSERT INTO invoice_lines (invoice_id, amount_cents, income_account_id, segment) VALUES "
            "(1, 20000, " + id("4000") + ", 'Oak'), (1, 10000, " + id("4100") + ", '')");
    db.exec("INSERT INTO invoice_payments (invoice_id, txn_id, amount_cents, paid_date) VALUES (1, 3, 10000, '2025-01-31')");
  }

  // Returns the row id as text, ready to be spliced into SQL. The code must be one that init_db
  // seeds: without a row, getColumn throws and the test fails.
  std::string id(const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    query.executeStep();
    return query.getColumn(0).getString();
  }

  // (code, tag, dr, cr) of every row, ordered.
  std::set<std::tuple<std::string, std::string, Cents, Cents>> rows(const std::string& start, const std::string& end,
                                                                    std::string_view basis) {
    // A set makes the comparison independent of the order in which the report returns its rows.
    std::set<std::tuple<std::string, std::string, Cents, Cents>> out;
    for (const IncomeExpenseRow& r : income_expense_rows(db, start, end, basis)) out.emplace(r.code, r.prop_tag, r.dr, r.cr);
    return out;
  }

  SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(CashBasisRows, AVoidedInvoiceLeavesOnlyItsPaymentOnTheCashBasis) {
  using Rows = std::set<std::tuple<std::string, std::string, Cents, Cents>>;
  // each share goes to its line's own segment, else the invoice's tag; the ends are inclusive
  EXPECT_EQ(rows("2025-01-01", "2025-01-31", CASH),
            (Rows{{"4000", "Oak", 0, 6667}, {"4100", "Maple", 0, 3333}, {"6900", "", 5000, 0}}));
  EXPECT_EQ(rows("2025-01-01", "2025-01-31", "Cash"),  // any other spelling is accrual
            (Rows{{"4000", "Maple", 20000, 20000}, {"4100", "Maple", 10000, 10000}, {"6900", "", 5000, 0}}));
  // The range starts a day after the first entries and ends a day before the payment, so an empty
  // result shows that the dates above counted only as inclusive ends.
  EXPECT_EQ(rows("2025-01-02", "2025-01-30", CASH), Rows{});
}

// A 1,320.00 bill (a 1,200.00 fridge on Equipment, 120.00 of repairs) paid
// with 660.00: the Equipment share is a balance-sheet movement, not an
// expense, and the repairs keep exactly the half they had before.
TEST_F(CashBasisRows, PaidLinesOnBalanceSheetAccountsAreNoIncomeOrExpense) {
  using Rows = std::set<std::tuple<std::string, std::string, Cents, Cents>>;
  db.exec("INSERT INTO bills (id, bill_date, due_date, status, property_tag, total_cents, amount_paid_cents) "
          "VALUES (1, '2025-03-01', '2025-03-31', 'open', 'Oak', 132000, 66000)");
  // The payment is half the bill, so the lines get 60000 and 6000 cents. The share for account
  // 1500 must be worked out before it is dropped; spreading over the expense line alone would put
  // all 66000 on repairs.
  db.exec("INSERT INTO bill_lines (bill_id, amount_cents, expense_account_id) VALUES "
          "(1, 120000, " + id("1500") + "), (1, 12000, " + id("6900") + ")");
  db.exec("INSERT INTO bill_payments (bill_id, amount_cents, paid_date) VALUES (1, 66000, '2025-03-05')");
  EXPECT_EQ(rows("2025-03-01", "2025-03-31", CASH), (Rows{{"6900", "Oak", 6000, 0}}));
}

// A bill of 500.00 on repairs, 300.00 paid from the bank and 200.00 settled
// by a vendor credit posted on its own date: the cash basis shows what left
// the bank, not the bill less the credit twice.
TEST_F(CashBasisRows, ABillSettledPartlyByCreditShowsTheCashThatLeft) {
  using Rows = std::set<std::tuple<std::string, std::string, Cents, Cents>>;
  // Ids start at 10 because SetUp already uses 1 to 4.
  db.exec("INSERT INTO transactions (id, date, description) VALUES (10, '2025-03-01', 'Bill'), "
          "(11, '2025-03-05', 'Credit'), (12, '2025-03-10', 'Payment')");
  db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES "
          "(10, " + id("6900") + ", 50000, 0), (10, " + id("2000") + ", 0, 50000), "
          "(11, " + id("2000") + ", 20000, 0), (11, " + id("6900") + ", 0, 20000), "
          "(12, " + id("2000") + ", 30000, 0), (12, " + id("1000") + ", 0, 30000)");
  db.exec("INSERT INTO bills (id, bill_date, due_date, status, txn_id) VALUES (1, '2025-03-01', '2025-03-31', 'paid', 10)");
  db.exec("INSERT INTO bill_lines (bill_id, amount_cents, expense_account_id) VALUES (1, 50000, " + id("6900") + ")");
  db.exec("INSERT INTO bill_payments (bill_id, txn_id, amount_cents, paid_date) VALUES (1, 12, 30000, '2025-03-10')");
  db.exec("INSERT INTO vendor_credits (id, credit_date, status, total_cents, applied_cents, txn_id) VALUES "
          "(1, '2025-03-05', 'open', 20000, 20000, 11)");
  db.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount_cents, applied_date) VALUES "
          "(1, 1, 20000, '2025-03-06')");
  // Only the net is fixed, not how it is split between debit and credit. Counting the 30000 paid
  // and also deducting the credit's own 20000 would give 10000.
  Cents net = 0;
  for (const auto& [code, tag, dr, cr] : rows("2025-03-01", "2025-03-31", CASH)) {
    if (code == "6900") net += dr - cr;
  }
  EXPECT_EQ(net, 30000);
  EXPECT_EQ(rows("2025-03-01", "2025-03-31", ACCRUAL), (Rows{{"6900", "", 50000, 20000}}));
}

// Books from before lines had a Segment of their own gain the column at
// unlock with every line following its entry; a line posted with one then
// takes its own column on both bases.
TEST_F(CashBasisRows, OlderBooksGainTheLineSegmentAndKeepTheirFigures) {
  using Rows = std::set<std::tuple<std::string, std::string, Cents, Cents>>;
  db.exec("ALTER TABLE transaction_lines DROP COLUMN segment");
  // A second run on a filled database must add the missing column and leave the existing rows
  // alone.
  init_db(db);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM transaction_lines WHERE segment IS NULL").getInt(),
            db.execAndGet("SELECT COUNT(*) FROM transaction_lines").getInt());
  const Rows before = rows("2025-01-01", "2025-01-31", ACCRUAL);
  EXPECT_EQ(before, (Rows{{"4000", "Maple", 20000, 20000}, {"4100", "Maple", 10000, 10000}, {"6900", "", 5000, 0}}));

  // The first repair line names its own segment, Maple; the second has none and follows the
  // entry's tag, Oak. The entry belongs to no invoice or bill, so both bases count it on its own
  // date.
  post_entry(db, {.date = "2025-01-15",
                  .description = "Split repair",
                  .property_tag = "Oak",
                  .lines = {{.account_id = std::stoll(id("6900")), .debit = 1200, .segment = "Maple"},
                            {.account_id = std::stoll(id("6900")), .debit = 800},
                            {.account_id = std::stoll(id("1000")), .credit = 2000}}});
  for (std::string_view basis : {ACCRUAL, CASH}) {
    Rows repairs;
    for (const auto& row : rows("2025-01-15", "2025-01-15", basis)) {
      if (std::get<0>(row) == "6900") repairs.insert(row);
    }
    EXPECT_EQ(repairs, (Rows{{"6900", "Maple", 1200, 0}, {"6900", "Oak", 800, 0}})) << basis;
  }
}

}  // namespace
}  // namespace quilby
