// Times profit and loss and the balance sheet on both bases, as their route
// builds and writes them, on the generated company of 20,000 entries with
// 2,000 invoices and 2,000 bills, each paid once, standing on its entries.
// Prints figures; asserts nothing.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_timing.h"
#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "reports/cash_statements.h"
#include "shell/http.h"
#include "statements/balance_sheet.h"
#include "statements/profit_loss.h"
#include "vault/working_db.h"

namespace {

using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;

// Adds partly paid invoices and bills to a generated company, then times four statements over it.
// The order in main matters: schema first, then entries, then documents, because add_documents
// looks up accounts and refers to entries by id. Each statement is a Timing with a callable, which
// the loop runs through median_ms and prints at once. The callables capture main's locals by
// reference, so they must not outlive it.
constexpr int RUNS = 9;
constexpr std::int64_t ENTRIES = 20000;
constexpr int DOCUMENTS = 2000;  // of each kind

// Picks the account with the lowest code of the given type. At least one must exist, because the
// column is read straight after the step.
std::int64_t account_of(SQLite::Database& db, const char* type) {
  SQLite::Statement query(db, "SELECT id FROM accounts WHERE type = ? ORDER BY code LIMIT 1");
  query.bind(1, type);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Documents written straight into their tables over entries the generator
// posted: what the cash statements read, not what posting would check.
void add_documents(SQLite::Database& db, const std::string& paid_on) {
  const std::int64_t income = account_of(db, "income");
  const std::int64_t expense = account_of(db, "expense");
  SQLite::Transaction write(db);
  // Document i is expected to get id i, which needs both tables to start empty; its lines and
  // payment refer to it by that number. Invoices take entries 1 to 2000 and bills 2001 to 4000, so
  // no entry serves two documents and ENTRIES must be at least twice DOCUMENTS.
  for (int i = 1; i <= DOCUMENTS; ++i) {
    const std::string n = std::to_string(i);
    db.exec("INSERT INTO invoices (invoice_number, invoice_date, due_date, status, total_cents, txn_id) VALUES ('B" +
            n + "', '" + paid_on + "', '" + paid_on + "', 'open', 30000, " + n + ")");
    // The two lines, 20000 and 10000, must add up to the invoice's 30000.
    db.exec("INSERT INTO invoice_lines (invoice_id, amount_cents, income_account_id) VALUES (" + n + ", 20000, " +
            std::to_string(income) + "), (" + n + ", 10000, " + std::to_string(income) + ")");
    // Pays one third, leaving 20000 open on the invoice.
    db.exec("INSERT INTO invoice_payments (invoice_id, amount_cents, paid_date) VALUES (" + n + ", 10000, '" +
            paid_on + "')");
    db.exec("INSERT INTO bills (bill_date, due_date, status, total_cents, txn_id) VALUES ('" + paid_on + "', '" +
            paid_on + "', 'open', 35000, " + std::to_string(DOCUMENTS + i) + ")");
    db.exec("INSERT INTO bill_lines (bill_id, amount_cents, expense_account_id) VALUES (" + n + ", 35000, " +
            std::to_string(expense) + ")");
    // Pays one seventh of 35000, leaving 30000 open on the bill.
    db.exec("INSERT INTO bill_payments (bill_id, amount_cents, paid_date) VALUES (" + n + ", 5000, '" + paid_on +
            "')");
  }
  write.commit();
}

struct Timing {
  std::string what;
  std::function<quilby::Json()> answer;
  double ms = 0;
};

}  // namespace

int main() {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, ENTRIES, today);
  // One date serves as document, due and payment date; from 2 January on it lies within this_year.
  add_documents(db, today.substr(0, 4) + "-01-02");
  std::printf("%lld entries, %d invoices and %d bills: made in %.0f ms\n", static_cast<long long>(company.entries),
              DOCUMENTS, DOCUMENTS, elapsed_ms(start));

  const quilby::EntryFilter this_year{today.substr(0, 4) + "-01-01", today, ""};
  std::vector<Timing> timings = {
      {"profit and loss, this year, accrual", [&] { return quilby::profit_loss_json(quilby::profit_loss(db, this_year)); }},
      {"profit and loss, this year, cash",
       [&] { return quilby::profit_loss_json(quilby::cash_profit_loss(db, this_year)); }},
      {"balance sheet, today, accrual", [&] { return quilby::balance_sheet_json(quilby::balance_sheet(db, today)); }},
      {"balance sheet, today, cash",
       [&] { return quilby::balance_sheet_json(quilby::cash_balance_sheet(db, today)); }},
  };
  for (Timing& t : timings) {
    // Computing the statement, writing it as JSON and ending the transaction all count towards the
    // time; the text itself is dropped.
    t.ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      (void)quilby::Answer::json(t.answer()).body.size();
    });
    std::printf("  %-40s %9.2f ms\n", t.what.c_str(), t.ms);
  }
  return 0;
}
