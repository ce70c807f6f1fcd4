#pragma once
// The open-item statement of one customer: the customer's open invoices with
// their remaining balances, aged from an as-of date, and the JSON answer and
// printed-page values made from it. No running or opening balance, no
// payment history. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/aging_buckets.h"
#include "ledger/payees.h"

namespace quilby {

struct StatementItem {
  std::int64_t invoice_id = 0;
  std::string invoice_number;
  std::string invoice_date;
  std::string due_date;
  Cents total = 0;
  Cents paid = 0;
  std::size_t bucket = 0;
  long long days_overdue = 0;
};

struct CustomerStatement {
  Payee customer;
  std::string as_of;
  std::vector<StatementItem> items;  // invoice date, then id order
  AgingTotals totals;                // total is the amount due
};

// None when no payee has the id, whatever its role.
std::optional<CustomerStatement> compute_statement(SQLite::Database& db, std::int64_t customer_id,
                                                   const std::string& as_of);

// The JSON answer; ISO dates.
Json statement_json(const CustomerStatement& statement);

// The values of the printed statement: letterhead, the customer's address,
// dates in the company's display format.
Json statement_page_values(SQLite::Database& db, const CustomerStatement& statement);

}  // namespace quilby
