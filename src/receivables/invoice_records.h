#pragma once
// An invoice as stored: its row, lines and payments, its balance, and the
// JSON forms the list and the detail answer. Call inside the caller's
// transaction.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/document_payments.h"

namespace quilby {

struct Invoice {
  std::int64_t id = 0;
  std::optional<std::int64_t> customer_id{};
  std::string invoice_number{};
  std::string invoice_date{};
  std::string due_date{};
  std::string terms{};
  std::string status{};
  std::string memo{};
  std::string property_tag{};
  Cents total = 0;
  Cents paid = 0;
  std::optional<std::int64_t> txn_id{};
  std::optional<std::int64_t> void_txn_id{};
};

struct InvoiceLine {
  std::int64_t id = 0;
  std::string description{};
  double qty = 1;
  Cents rate = 0;
  Cents amount = 0;
  std::int64_t income_account_id = 0;
  std::optional<std::string> account_code{};  // none when the account is gone
  std::optional<std::string> account_name{};
  std::string segment{};
};


// 404 "Invoice not found." when there is none.
Invoice existing_invoice(SQLite::Database& db, std::int64_t id);

// In sort_order, then id order.
std::vector<InvoiceLine> invoice_lines(SQLite::Database& db, std::int64_t invoice_id);

// total - paid, and 0 for a void invoice (document_balance).
Cents invoice_balance(const Invoice& invoice);

// The customer's name; none when the invoice has no customer or it is gone.
std::optional<std::string> customer_name(SQLite::Database& db, const Invoice& invoice);

// The row object of lists: every column of invoices, customer_name, then
// balance_cents, total, subtotal, amount_paid, balance and derived_status
// (overdue judged against `today`). `where` and `order` complete the query;
// `bind` binds its parameters.
Json invoice_rows(SQLite::Database& db, const std::string& where_and_order,
                  const std::function<void(SQLite::Statement&)>& bind, const std::string& today);

// The detail answer: the row object with its lines and payments; 404 when absent.
Json invoice_detail(SQLite::Database& db, std::int64_t id, const std::string& today);

}  // namespace quilby
