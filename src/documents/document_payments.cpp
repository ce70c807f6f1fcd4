/*
 * Reads a payment from a request body, checks the account it uses, and stores, lists and removes
 * the payment rows of a document. Reading touches no database; the account is checked separately
 * by payment_account. A removal takes two steps: removable_payment finds the row and checks for a
 * reconciliation, then remove_payment deletes the row and its ledger entry.
 */
#include "documents/document_payments.h"

#include <SQLiteCpp/Statement.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "documents/document_header.h"
#include "ledger/transaction_body.h"
#include "ledger/transaction_locks.h"

namespace quilby {

namespace {

bool given(const Json& body, const char* key) {
  auto it = body.find(key);
  // A missing key, null and empty text all count as not given; 0 and false count as given.
  return it != body.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty());
}

DocumentPayment payment_of(SQLite::Statement& row) {
  // The column positions follow the SELECT list in payment_columns, so the two must change
  // together.
  return {row.getColumn(0).getInt64(),
          row.getColumn(1).isNull() ? std::nullopt : std::optional(row.getColumn(1).getInt64()),
          row.getColumn(2).getInt64(), row.getColumn(3).getString()};
}

std::string invalid_date(const Json& value) {
  return "Invalid payment date " + shown_value(value) + " — expected YYYY-MM-DD.";
}

std::string payment_columns(const PaymentTable& table) {
  // The text ends in an open WHERE clause, to which callers add a further condition or an ORDER
  // BY; the document id is parameter 1.
  return std::string("SELECT id, txn_id, amount_cents, paid_date FROM ") + table.table + " WHERE " +
         table.owner_column + " = ?";
}

Json payment_date_value(const Json& body) {
  // "paid_date" wins over "date" when both are given. An empty "paid_date" falls back to "date",
  // and with neither the result is null.
  return given(body, "paid_date") ? body["paid_date"] : body.value("date", Json());
}

std::string payment_date(const Json& value) {
  // A value that is not text becomes empty here and so is refused as missing.
  const std::string text = value.is_string() ? trimmed(value.get_ref<const std::string&>()) : std::string();
  if (text.empty()) throw bad_request("A payment date is required.");
  auto date = document_date(text);
  if (!date) throw bad_request(invalid_date(value));
  return *date;
}

// A text that is not a number reads as no account, as a form's empty choice does.
std::optional<std::int64_t> payment_account_id(const Json& body) {
  if (!given(body, "bank_account_id")) return std::nullopt;
  const Json& value = body["bank_account_id"];
  const auto id = whole_number(value);
  // Only a value that is neither a whole number nor text is refused, such as true or a list.
  if (!id && !value.is_string()) throw bad_request("Invalid bank_account_id " + shown_value(value) + ".");
  return id;
}

}  // namespace

Cents positive_amount(const Json& value, std::string_view invalid, const char* not_positive) {
  Cents cents = 0;
  try {
    cents = to_cents(value);
  } catch (const Refusal&) {
    throw bad_request(std::string(invalid) + " " + shown_value(value) + ".");
  }
  // Zero is refused as well as negative amounts, with the caller's own wording.
  if (cents <= 0) throw bad_request(not_positive);
  return cents;
}

PaymentInput read_payment_body(const Json& body) {
  const Json date = payment_date_value(body);
  // Wrong JSON types for the date and the amount are thrown at once, unlike bad contents, which
  // are held back further down.
  if (!date.is_null() && !date.is_string()) throw bad_request(invalid_date(date));
  const Json amount = body.value("amount", Json());
  if (!amount.is_null() && !amount.is_string() && !amount.is_number()) {
    throw bad_request("Invalid payment amount " + shown_value(amount) + ".");
  }
  PaymentInput input;
  input.account_id = payment_account_id(body);
  input.memo = document_text(body, "memo");
  // A bad date or amount is kept as text in the result instead of thrown, so the caller chooses
  // when to raise it. The date is read first, so a date refusal hides one for the amount and
  // leaves the amount unread.
  try {
    input.date = payment_date(date);
    input.amount = positive_amount(amount, "Invalid payment amount", "The payment amount must be greater than zero.");
  } catch (const Refusal& refusal) {
    input.refusal = refusal.what();
  }
  return input;
}

std::int64_t payment_account(SQLite::Database& db, std::optional<std::int64_t> id, const PaymentAccountWords& words) {
  if (!id) throw bad_request(words.missing);
  // An inactive account gets the same answer as one that does not exist.
  SQLite::Statement query(db, "SELECT name, type FROM accounts WHERE id = ? AND is_active = 1");
  query.bind(1, *id);
  if (!query.executeStep()) throw bad_request(words.unknown);
  const std::string type = query.getColumn(1).getString();
  // Payments go through asset accounts only; the refusal names the account and its actual type.
  if (type != "asset") {
    throw bad_request(std::string(words.wrong_type) + " \"" + query.getColumn(0).getString() + "\" is a " + type +
                      " account.");
  }
  return *id;
}

void insert_payment(SQLite::Database& db, const PaymentTable& table, std::int64_t document_id, std::int64_t txn_id,
                    Cents amount, const std::string& paid_date) {
  SQLite::Statement insert(db, std::string("INSERT INTO ") + table.table + " (" + table.owner_column +
                                   ", txn_id, amount_cents, paid_date) VALUES (?, ?, ?, ?)");
  insert.bind(1, document_id);
  insert.bind(2, txn_id);
  insert.bind(3, amount);
  insert.bind(4, paid_date);
  insert.exec();
}

std::vector<DocumentPayment> document_payments(SQLite::Database& db, const PaymentTable& table,
                                               std::int64_t document_id) {
  // The id settles the order of payments made on the same date.
  SQLite::Statement query(db, payment_columns(table) + " ORDER BY paid_date, id");
  query.bind(1, document_id);
  std::vector<DocumentPayment> payments;
  while (query.executeStep()) payments.push_back(payment_of(query));
  return payments;
}

DocumentPayment removable_payment(SQLite::Database& db, const PaymentTable& table, std::int64_t document_id,
                                  std::int64_t payment_id) {
  // Both ids must match, so a payment that belongs to another document is reported as not found.
  SQLite::Statement query(db, payment_columns(table) + " AND id = ?");
  query.bind(1, document_id);
  query.bind(2, payment_id);
  if (!query.executeStep()) throw not_found("Payment not found.");
  const DocumentPayment payment = payment_of(query);
  // A payment without a ledger entry has nothing to reconcile and skips the check.
  if (payment.txn_id && is_reconciled(db, *payment.txn_id)) {
    throw conflict(
        "This payment is part of a completed reconciliation. Undo that reconciliation before removing the payment.");
  }
  return payment;
}

void remove_payment(SQLite::Database& db, const PaymentTable& table, const DocumentPayment& payment) {
  // This makes no reconciliation check of its own, so the payment should come from
  // removable_payment. The row goes before the entry, so that no payment row points to an entry
  // already removed.
  SQLite::Statement remove(db, std::string("DELETE FROM ") + table.table + " WHERE id = ?");
  remove.bind(1, payment.id);
  remove.exec();
  if (payment.txn_id) remove_entry(db, *payment.txn_id);
}

}  // namespace quilby
