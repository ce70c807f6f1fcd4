#include "receivables/invoice_payments.h"

#include <optional>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "ledger/body_fields.h"
#include "ledger/control_accounts.h"
#include "ledger/document_header.h"
#include "ledger/document_posting.h"
#include "ledger/transaction_body.h"
#include "ledger/transaction_locks.h"
#include "receivables/invoice_records.h"
#include "receivables/invoice_snapshot.h"
#include "shell/refusal.h"

namespace quilby {

namespace {

// The received date: paid_date, or date when paid_date is absent or empty.
Json received_date(const Json& body) {
  auto paid = body.find("paid_date");
  if (paid != body.end() && !paid->is_null() && !(paid->is_string() && paid->get_ref<const std::string&>().empty())) {
    return *paid;
  }
  auto date = body.find("date");
  return date == body.end() ? Json() : *date;
}

std::string payment_date(const Json& body) {
  const Json value = received_date(body);
  const std::string text = value.is_string() ? trimmed(value.get_ref<const std::string&>()) : std::string();
  if (text.empty()) throw bad_request("A payment date is required.");
  auto canonical = document_date(text);
  if (!canonical) throw bad_request("Invalid payment date " + shown_value(value) + " — expected YYYY-MM-DD.");
  return *canonical;
}

Cents payment_amount(const Json& body) {
  auto it = body.find("amount");
  Cents cents = 0;
  if (it != body.end()) {
    try {
      cents = to_cents(*it);
    } catch (const Refusal&) {
      throw bad_request("Invalid payment amount " + shown_value(*it) + ".");
    }
  }
  if (cents <= 0) throw bad_request("The payment amount must be greater than zero.");
  return cents;
}

// The deposit account's id once it is known to be an active asset account.
std::int64_t deposit_account(SQLite::Database& db, const Json& body) {
  auto it = body.find("bank_account_id");
  const std::optional<std::int64_t> id = it == body.end() ? std::nullopt : whole_number(*it);
  if (!id) throw bad_request("A deposit account is required.");
  SQLite::Statement account(db, "SELECT name, type FROM accounts WHERE id = ? AND is_active = 1");
  account.bind(1, *id);
  if (!account.executeStep()) throw bad_request("Unknown or inactive deposit account.");
  const std::string type = account.getColumn(1).getString();
  if (type != "asset") {
    throw bad_request("A payment must be deposited into an asset account. \"" + account.getColumn(0).getString() +
                      "\" is a " + type + " account.");
  }
  return *id;
}

// Re-derives the paid amount, and for a posted invoice its status, from the payment rows.
void recalc_invoice(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement update(db,
                           "UPDATE invoices SET "
                           "amount_paid_cents = (SELECT COALESCE(SUM(amount_cents), 0) FROM invoice_payments "
                           "WHERE invoice_id = invoices.id), "
                           "status = CASE WHEN status IN ('open', 'paid') THEN "
                           "CASE WHEN total_cents > 0 AND (SELECT COALESCE(SUM(amount_cents), 0) FROM invoice_payments "
                           "WHERE invoice_id = invoices.id) >= total_cents THEN 'paid' ELSE 'open' END "
                           "ELSE status END, updated_at = datetime('now') WHERE id = ?");
  update.bind(1, id);
  update.exec();
}

}  // namespace

RecordedPayment record_payment(SQLite::Database& db, std::int64_t invoice_id, const Json& body) {
  const Invoice invoice = existing_invoice(db, invoice_id);
  if (invoice.status == "draft") throw conflict("Finalize this invoice before recording a payment.");
  if (invoice.status == "void") throw conflict("This invoice has been voided.");
  const std::string date = payment_date(body);
  const Cents amount = payment_amount(body);
  const Cents balance = invoice.total - invoice.paid;
  if (amount > balance) {
    throw bad_request("That is more than the $" + money_text(balance) + " still outstanding on this invoice.");
  }
  const std::int64_t account = deposit_account(db, body);
  const std::string memo = document_text(body, "memo");
  const Json before = invoice_snapshot(db, invoice_id);
  const std::int64_t receivable = control_account_id(db, RECEIVABLES_CONTROL);
  if (account == receivable) {
    throw bad_request(
        "A payment cannot be deposited into Accounts Receivable — choose the bank or cash account the money "
        "actually went into.");
  }

  const auto customer = customer_name(db, invoice);
  const std::int64_t txn_id = post_document_entry(
      db, {.date = date,
           .description = "Payment — Invoice " + invoice.invoice_number + (customer ? " — " + *customer : ""),
           .reference = invoice.invoice_number,
           .notes = memo,
           .property_tag = invoice.property_tag,
           .lines = {{.account_id = account, .debit = amount}, {.account_id = receivable, .credit = amount}}});
  SQLite::Statement insert(db,
                           "INSERT INTO invoice_payments (invoice_id, txn_id, amount_cents, paid_date) "
                           "VALUES (?, ?, ?, ?)");
  insert.bind(1, invoice_id);
  insert.bind(2, txn_id);
  insert.bind(3, amount);
  insert.bind(4, date);
  insert.exec();
  recalc_invoice(db, invoice_id);

  audit(db, "create", "invoice_payment", invoice_id,
        "Payment " + money_text(amount) + " of " + date + " on " + invoice.invoice_number,
        Json{{"before", before}, {"after", invoice_snapshot(db, invoice_id)}, {"txn_id", txn_id}});
  const Invoice after = existing_invoice(db, invoice_id);
  return {txn_id, after.status, after.paid};
}

void delete_payment(SQLite::Database& db, std::int64_t invoice_id, std::int64_t payment_id) {
  SQLite::Statement query(db,
                          "SELECT txn_id, amount_cents, paid_date FROM invoice_payments WHERE id = ? AND invoice_id = ?");
  query.bind(1, payment_id);
  query.bind(2, invoice_id);
  if (!query.executeStep()) throw not_found("Payment not found.");
  const std::optional<std::int64_t> txn_id =
      query.getColumn(0).isNull() ? std::nullopt : std::optional(query.getColumn(0).getInt64());
  const Cents amount = query.getColumn(1).getInt64();
  const std::string paid_date = query.getColumn(2).getString();
  query.reset();
  if (txn_id && is_reconciled(db, *txn_id)) {
    throw conflict(
        "This payment is part of a completed reconciliation. Undo that reconciliation before removing the payment.");
  }
  const Invoice invoice = existing_invoice(db, invoice_id);
  const Json before = invoice_snapshot(db, invoice_id);

  SQLite::Statement remove(db, "DELETE FROM invoice_payments WHERE id = ?");
  remove.bind(1, payment_id);
  remove.exec();
  if (txn_id) {
    SQLite::Statement entry(db, "DELETE FROM transactions WHERE id = ?");  // its lines go with it
    entry.bind(1, *txn_id);
    entry.exec();
  }
  recalc_invoice(db, invoice_id);

  audit(db, "delete", "invoice_payment", invoice_id,
        "Removed payment " + money_text(amount) + " of " + paid_date + " from " + invoice.invoice_number,
        Json{{"before", before},
             {"after", invoice_snapshot(db, invoice_id)},
             {"txn_id", txn_id ? Json(*txn_id) : Json()},
             {"amount_cents", amount},
             {"paid_date", paid_date},
             {"invoice_number", invoice.invoice_number}});
}

}  // namespace quilby
