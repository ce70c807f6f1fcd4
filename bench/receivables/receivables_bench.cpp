// Times the receivables aging, as its route runs it, over 10,000 open
// invoices of 500 customers due across the last year, beside one SQL query
// that buckets the same balances inside SQLite. Prints figures; exits
// non-zero when the two disagree.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "receivables/ar_aging.h"
#include "shell/http.h"
#include "vault/working_db.h"

namespace {

// Fills one database with invoices, then measures two independent ways of aging them and compares
// the results. generate has to run after init_db and before either measurement, as both sides read
// its rows. median_ms repeats each side RUNS times, and the lambdas leave the last run's results
// in variables of main, which feed the printed figures and the closing check.
constexpr int RUNS = 9;
constexpr int INVOICES = 10000;
constexpr int CUSTOMERS = 500;
constexpr const char* AS_OF = "2026-06-30";

// Takes the sorted timing at index size / 2: of nine runs, index 4, so a few slow runs barely
// shift the figure. runs must be at least 1.
double median_ms(int runs, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void generate(SQLite::Database& db) {
  SQLite::Transaction write(db);
  SQLite::Statement payee(db, "INSERT INTO payees (name, role) VALUES (?, 'customer')");
  for (int c = 0; c < CUSTOMERS; ++c) {
    // Names count down while rows are added, Tenant 500 first, so name order differs from
    // insertion order.
    payee.bind(1, "Tenant " + std::to_string(CUSTOMERS - c));
    payee.exec();
    payee.reset();
  }
  SQLite::Statement invoice(db,
                            "INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date, status, "
                            "subtotal_cents, total_cents, amount_paid_cents) "
                            "VALUES (?, ?, date(?, ?), date(?, ?), 'open', ?, ?, ?)");
  for (int i = 0; i < INVOICES; ++i) {
    // 37 and 365 share no factor, so the offsets visit every day from 0 to 364 before repeating.
    // For i = 10, 370 % 365 = 5: dated and due 2026-06-25.
    const std::string days = "-" + std::to_string((i * 37) % 365) + " days";
    const std::int64_t total = 10000 + (i % 97) * 1234;
    // Relies on payee ids running from 1 to 500; each then gets 20 invoices.
    invoice.bind(1, static_cast<std::int64_t>(i % CUSTOMERS + 1));
    invoice.bind(2, "INV-" + std::to_string(100000 + i));
    invoice.bind(3, AS_OF);
    invoice.bind(4, days);
    invoice.bind(5, AS_OF);
    invoice.bind(6, days);
    invoice.bind(7, total);
    invoice.bind(8, total);
    // Every fifth invoice is half paid: i = 10 totals 22340 and still owes 11170. No balance
    // reaches zero, so the query's filter keeps all rows.
    invoice.bind(9, static_cast<std::int64_t>(i % 5 == 0 ? total / 2 : 0));
    invoice.exec();
    invoice.reset();
  }
  write.commit();
}

// The grand total of the over-90-days bucket, computed by SQLite alone.
long long sql_over_90(SQLite::Database& db) {
  // The comparison is strict: 90 days late adds nothing, 91 days adds the whole balance.
  SQLite::Statement query(db,
                          "SELECT p.name, SUM(CASE WHEN julianday(?) - julianday(i.due_date) > 90 "
                          "THEN i.total_cents - i.amount_paid_cents ELSE 0 END) FROM invoices i "
                          "LEFT JOIN payees p ON p.id = i.customer_id WHERE i.status = 'open' "
                          "AND i.total_cents - i.amount_paid_cents > 0 GROUP BY i.customer_id ORDER BY lower(p.name)");
  query.bind(1, AS_OF);
  long long over = 0;
  while (query.executeStep()) over += query.getColumn(1).getInt64();
  return over;
}

}  // namespace

int main() {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  generate(db);

  quilby::Aging aging;
  std::size_t bytes = 0;
  const double aging_ms = median_ms(RUNS, [&] {
    SQLite::Transaction read(db);
    aging = quilby::compute_ar_aging(db, AS_OF);
    bytes = quilby::Answer::json(quilby::ar_aging_json(aging)).body.size();
  });
  long long sql_over = 0;
  const double sql_ms = median_ms(RUNS, [&] { sql_over = sql_over_90(db); });

  std::printf("%d open invoices of %d customers, as of %s\n", INVOICES, CUSTOMERS, AS_OF);
  std::printf("  %-44s %9.2f ms   (%zu customers, %zu bytes)\n", "AR aging (buckets, totals, as JSON)", aging_ms,
              aging.parties.size(), bytes);
  std::printf("  %-44s %9.2f ms\n", "one SQL query, over-90 bucket only", sql_ms);
  // Every customer has unpaid invoices, so all 500 must appear as parties.
  if (aging.totals.cents[4] != sql_over || aging.parties.size() != static_cast<std::size_t>(CUSTOMERS)) {
    std::printf("the aging's over-90 total %lld differs from SQLite's %lld\n",
                static_cast<long long>(aging.totals.cents[4]), sql_over);
    return 1;
  }
  return 0;
}
