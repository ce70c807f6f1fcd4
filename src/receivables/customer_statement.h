#pragma once
// The open-item statement of one customer: the customer's open invoices with
// their remaining balances, aged from an as-of date, or the invoices open on
// that date as they stood then; and the JSON answer and printed-page values
// made from it. No running balance, no payment history. Call inside the
// caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/aging_buckets.h"
#include "documents/party_aging.h"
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
  AgingView view = AgingView::open_today;
  std::vector<StatementItem> items;  // invoice date, then id order; paid is what was paid by the as-of date as it stood
  AgingTotals totals;                // total is the amount due
};

// None when no payee has the id, whatever its role. As it stood: the
// invoices posted on or before the as-of date and not voided by then, less
// the payments dated on or before it, as the aging of that view counts them.
std::optional<CustomerStatement> compute_statement(SQLite::Database& db, std::int64_t customer_id,
                                                   const std::string& as_of, AgingView view = AgingView::open_today);

// The JSON answer; ISO dates.
Json statement_json(const CustomerStatement& statement);

// The values of the printed statement: letterhead, the customer's address,
// dates in the company's display format.
Json statement_page_values(SQLite::Database& db, const CustomerStatement& statement);

}  // namespace quilby
