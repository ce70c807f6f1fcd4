/*
 * Turns stored documents into the JSON for lists and single documents. One query function selects
 * a kind's rows with the party's name, then adds to each row the dollar amounts, the balance and a
 * status worked out for the given day. The list and the detail both go through it, so they show
 * the same figures for a document. The stored cents stay in the row beside the dollar values.
 */
#include "documents/document_rows.h"

#include "base/columns.h"
#include "base/refusal.h"
#include "books/money.h"
#include "documents/document_balance.h"
#include "documents/document_payments.h"
#include "documents/document_record.h"
#include "documents/document_status.h"
#include "documents/shown_lines.h"

namespace quilby {

namespace {

// A null or text value reads as 0, so the callers need no null check.
Cents cents_of(const Json& row, const char* key) { return row[key].is_number() ? row[key].get<Cents>() : 0; }

std::string text_of(const Json& row, const char* key) {
  return row[key].is_string() ? row[key].get<std::string>() : "";
}

void add_money(Json& row, const DocumentKind& kind, const std::string& today) {
  const Cents total = cents_of(row, "total_cents");
  const Cents paid = cents_of(row, "amount_paid_cents");
  const Cents credited = kind.credited_column ? cents_of(row, kind.credited_column) : 0;
  const std::string status = text_of(row, "status");
  // Worked out once in cents, then used for both the shown balance and the derived status, so the
  // two cannot disagree.
  const Cents balance = document_balance(status, total, paid, credited);
  row["balance_cents"] = balance;
  row["total"] = from_cents(total);
  if (kind.has_subtotal) row["subtotal"] = from_cents(cents_of(row, "subtotal_cents"));
  row["amount_paid"] = from_cents(paid);
  if (kind.credited_column) row["amount_credited"] = from_cents(credited);
  row["balance"] = from_cents(balance);
  row["derived_status"] = derived_status(status, balance, text_of(row, "due_date"), today);
}

Json payments_json(SQLite::Database& db, const PaymentTable& table, std::int64_t id) {
  Json payments = Json::array();
  for (const DocumentPayment& payment : document_payments(db, table, id)) {
    payments.push_back({{"id", payment.id},
                        {"txn_id", payment.txn_id ? Json(*payment.txn_id) : Json()},
                        {"amount", from_cents(payment.amount)},
                        {"paid_date", payment.paid_date}});
  }
  return payments;
}

}  // namespace

// where_and_order is appended straight after a column name, so it must be empty or begin with a
// space, and it reaches the document's columns through the alias d. The LEFT JOIN keeps a document
// whose party has no payee row; its name is then null.
Json document_rows(SQLite::Database& db, const DocumentKind& kind, const std::string& where_and_order,
                   const std::function<void(SQLite::Statement&)>& bind, const std::string& today) {
  // Names come from the fixed descriptors only; values are bound.
  SQLite::Statement query(db, "SELECT d.*, p.name AS " + party_word(kind) + "_name FROM " + kind.table +
                                  " d LEFT JOIN payees p ON p.id = d." + kind.party_column + where_and_order);
  // Must bind each ? of where_and_order before the first step; SQLite reads an unbound one as
  // NULL.
  bind(query);
  Json rows = Json::array();
  while (query.executeStep()) {
    Json row = row_json(query);
    add_money(row, kind, today);
    rows.push_back(std::move(row));
  }
  return rows;
}

Json list_documents(SQLite::Database& db, const DocumentKind& kind, const DocumentFilter& filter,
                    const std::string& today) {
  const std::string date = std::string("d.") + kind.date_column;
  const std::string party = std::string("d.") + kind.party_column;
  const std::string number = std::string("d.") + kind.number_column;
  const DocumentConditions conditions = document_conditions(filter, {party, date, number});
  Json rows = document_rows(
      db, kind, conditions.sql + " ORDER BY " + date + " DESC, d.id DESC LIMIT " + std::to_string(filter.limit),
      [&](SQLite::Statement& query) { conditions.bind(query); }, today);
  // Overdue is judged by derived_status, which add_money sets, so it is tested on the finished
  // rows.
  if (!filter.overdue_only()) return rows;
  Json overdue = Json::array();
  for (Json& row : rows) {
    if (row["derived_status"] == "overdue") overdue.push_back(std::move(row));
  }
  return overdue;
}

Json document_detail(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const std::string& today) {
  Json rows = document_rows(
      db, kind, " WHERE d.id = ?", [&](SQLite::Statement& query) { query.bind(1, id); }, today);
  if (rows.empty()) throw not_found(not_found_sentence(kind));
  Json document = std::move(rows[0]);
  // Follows kind.lines and then kind.payments, so this function takes only kinds whose descriptor
  // sets both.
  document["lines"] = shown_lines_json(shown_lines(db, *kind.lines, id), *kind.lines);
  document["payments"] = payments_json(db, *kind.payments, id);
  return document;
}

}  // namespace quilby
