#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <set>
#include <vector>

#include "reports/cash_basis.h"
#include "reports/tax_columns.h"

namespace quilby {
namespace {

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
  db.exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, txn_id INTEGER)");
  db.exec("INSERT INTO invoices (txn_id) VALUES (4), (NULL), (9)");
  EXPECT_EQ(detail::excluded_txn_ids(db), (std::set<std::int64_t>{4, 9}));
}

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
  const Case cases[] = {
      {"2023-06-30", std::nullopt, "cash", 2023},
      {"2023-12-31", "accrual", "accrual", 2023},
      {"2023-12-31", "ACCRUAL", "cash", 2023},
      {"garbage", "cash", "cash", 0},
      {std::nullopt, std::nullopt, "cash", 0},
  };
  const TaxPeriod defaults = tax_period(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(defaults.start, std::to_string(defaults.year) + "-01-01");
  EXPECT_EQ(defaults.end, std::to_string(defaults.year) + "-12-31");
  for (const Case& c : cases) {
    const TaxPeriod period = tax_period(std::nullopt, c.end, c.basis);
    EXPECT_EQ(period.basis, c.want_basis);
    EXPECT_EQ(period.year, c.want_year ? c.want_year : defaults.year);
  }
}

}  // namespace
}  // namespace quilby
