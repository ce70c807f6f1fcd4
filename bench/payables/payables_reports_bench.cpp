// Times the three payables reports as their routes run them (AP aging, the
// 1099 report, cash requirements, each to JSON) over 20,000 bills of 400
// vendors, a third of them 1099 contractors, on books of 100,000 entries,
// beside the 100 ms each must stay under. Prints figures; exits non-zero
// when a report misses the target or the reports disagree on what is open.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "bench_timing.h"
#include "company_generator.h"
#include "payables/form_1099.h"
#include "payables/payables_reports.h"
#include "shell/http.h"
#include "vault/working_db.h"

namespace {

using quilby::bench::median_ms;

constexpr int RUNS = 9;
constexpr int ENTRIES = 100'000;
constexpr int BILLS = 20'000;
constexpr int VENDORS = 400;
constexpr double TARGET_MS = 100;
constexpr const char* AS_OF = "2026-06-30";

// Bills across the last eighteen months: every fifth paid in full, every
// third paid in part, the rest open; payments a month after the bill date.
void generate_bills(SQLite::Database& db) {
  SQLite::Transaction write(db);
  SQLite::Statement payee(db, "INSERT INTO payees (name, role, is_1099, tax_id) VALUES (?, 'vendor', ?, ?)");
  std::int64_t first_vendor = 0;
  for (int v = 0; v < VENDORS; ++v) {
    payee.bind(1, "Vendor " + std::to_string(VENDORS - v));
    payee.bind(2, v % 3 == 0 ? 1 : 0);
    payee.bind(3, v % 7 == 0 ? "" : "98-76543" + std::to_string(10 + v % 90));
    payee.exec();
    payee.reset();
    if (v == 0) first_vendor = db.getLastInsertRowid();
  }
  SQLite::Statement bill(db,
                         "INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, status, total_cents, "
                         "amount_paid_cents) VALUES (?, ?, date(?, ?), date(?, ?, '+30 days'), ?, ?, ?)");
  SQLite::Statement payment(db, "INSERT INTO bill_payments (bill_id, amount_cents, paid_date) VALUES (?, ?, date(?, '+30 days'))");
  for (int i = 0; i < BILLS; ++i) {
    const std::string days = "-" + std::to_string((i * 29) % 540) + " days";
    const std::int64_t total = 5000 + (i % 83) * 1711;
    const std::int64_t paid = i % 5 == 0 ? total : i % 3 == 0 ? total / 3 : 0;
    bill.bind(1, first_vendor + i % VENDORS);
    bill.bind(2, "B-" + std::to_string(100000 + i));
    bill.bind(3, AS_OF);
    bill.bind(4, days);
    bill.bind(5, AS_OF);
    bill.bind(6, days);
    bill.bind(7, paid == total ? "paid" : "open");
    bill.bind(8, total);
    bill.bind(9, paid);
    bill.exec();
    bill.reset();
    if (paid == 0) continue;
    const std::int64_t id = db.getLastInsertRowid();
    SQLite::Statement date(db, "SELECT bill_date FROM bills WHERE id = ?");
    date.bind(1, id);
    date.executeStep();
    payment.bind(1, id);
    payment.bind(2, paid);
    payment.bind(3, date.getColumn(0).getString());
    payment.exec();
    payment.reset();
  }
  write.commit();
}

}  // namespace

int main() {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  quilby::generate_company(db, ENTRIES, AS_OF);
  generate_bills(db);

  struct Row {
    const char* name;
    std::function<std::string()> run;
    double ms = 0;
    std::size_t bytes = 0;
  };
  std::vector<Row> rows = {
      {"AP aging (as JSON)", [&] { return quilby::Answer::json(quilby::ap_aging_json(quilby::compute_ap_aging(db, AS_OF))).body; }},
      {"1099 report of 2026 (as JSON)", [&] { return quilby::Answer::json(quilby::report_1099_json(2026, quilby::compute_1099(db, 2026))).body; }},
      {"cash requirements (as JSON)", [&] { return quilby::Answer::json(quilby::compute_cash_requirements(db, AS_OF)).body; }},
  };
  bool met = true;
  std::printf("%d bills of %d vendors on %d entries, as of %s (target %.0f ms each)\n", BILLS, VENDORS, ENTRIES, AS_OF,
              TARGET_MS);
  for (Row& row : rows) {
    row.ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);
      row.bytes = row.run().size();
    });
    met = met && row.ms < TARGET_MS;
    std::printf("  %-36s %9.2f ms   %zu bytes   %s\n", row.name, row.ms, row.bytes, row.ms < TARGET_MS ? "met" : "MISSED");
  }
  SQLite::Transaction read(db);
  const double aging_total = quilby::ap_aging_json(quilby::compute_ap_aging(db, AS_OF))["grand_total"].get<double>();
  const double cash_total = quilby::compute_cash_requirements(db, AS_OF)["grand_total"].get<double>();
  if (aging_total != cash_total) {
    std::printf("AP aging's open total %.2f differs from the cash requirements' %.2f\n", aging_total, cash_total);
    return 1;
  }
  return met ? 0 : 1;
}
