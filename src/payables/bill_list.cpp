#include "payables/bill_list.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/dates.h"
#include "books/money.h"
#include "documents/document_balance.h"
#include "documents/document_status.h"
#include "payables/bill_records.h"

namespace quilby {

namespace {

constexpr const char* ROW_SELECT =
    "SELECT d.*, p.name AS vendor_name FROM bills d LEFT JOIN payees p ON p.id = d.vendor_id";

Cents cents_of(const Json& row, const char* key) { return row[key].is_number() ? row[key].get<Cents>() : 0; }

// Every column of the row as stored, the vendor's name and the money in dollars.
Json row_object(SQLite::Statement& query, const std::string& today) {
  Json row = row_json(query);
  const Cents total = cents_of(row, "total_cents");
  const Cents paid = cents_of(row, "amount_paid_cents");
  const Cents credited = cents_of(row, "amount_credited_cents");
  const std::string status = row["status"].is_string() ? row["status"].get<std::string>() : "";
  const Cents balance = document_balance(status, total, paid, credited);
  row["balance_cents"] = balance;
  row["total"] = from_cents(total);
  row["amount_paid"] = from_cents(paid);
  row["amount_credited"] = from_cents(credited);
  row["balance"] = from_cents(balance);
  const std::string due = row["due_date"].is_string() ? row["due_date"].get<std::string>() : "";
  row["derived_status"] = derived_status(status, balance, due, today);
  return row;
}

}  // namespace

Json list_bills(SQLite::Database& db, const DocumentFilter& filter) {
  const DocumentConditions conditions =
      document_conditions(filter, {.party = "d.vendor_id", .date = "d.bill_date", .number = "d.bill_number"});
  SQLite::Statement query(db, std::string(ROW_SELECT) + conditions.sql + " ORDER BY d.bill_date DESC, d.id DESC LIMIT " +
                                  std::to_string(filter.limit));
  conditions.bind(query);
  const std::string today = today_iso();
  Json rows = Json::array();
  while (query.executeStep()) {
    Json row = row_object(query, today);
    if (filter.overdue_only() && row["derived_status"] != "overdue") continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

Json bills_summary(SQLite::Database& db) {
  return documents_summary(db, BILL_KIND, today_iso());
}

Json bill_detail(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string(ROW_SELECT) + " WHERE d.id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Bill not found.");
  Json bill = row_object(query, today_iso());

  Json payments = Json::array();
  for (const DocumentPayment& payment : bill_payments(db, id)) {
    payments.push_back({{"id", payment.id},
                        {"txn_id", payment.txn_id ? Json(*payment.txn_id) : Json()},
                        {"amount", from_cents(payment.amount)},
                        {"paid_date", payment.paid_date}});
  }
  Json credits = Json::array();
  for (const AppliedCredit& credit : applied_credits(db, id)) {
    credits.push_back({{"id", credit.id},
                       {"credit_id", credit.credit_id},
                       {"credit_number", credit.credit_number},
                       {"amount", from_cents(credit.amount)},
                       {"applied_date", credit.applied_date}});
  }
  bill["lines"] = expense_lines_json(bill_lines(db, id));
  bill["payments"] = std::move(payments);
  bill["credits_applied"] = std::move(credits);
  return bill;
}

}  // namespace quilby
