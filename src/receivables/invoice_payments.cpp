#include "receivables/invoice_payments.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_balance.h"
#include "documents/document_header.h"
#include "documents/document_payments.h"
#include "documents/document_posting.h"
#include "receivables/invoice_records.h"
#include "receivables/invoice_snapshot.h"

namespace quilby {

namespace {

constexpr PaymentAccountWords DEPOSIT_ACCOUNT{"A deposit account is required.",
                                             "Unknown or inactive deposit account.",
                                             "A payment must be deposited into an asset account."};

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
  const std::int64_t account = payment_account(db, body, DEPOSIT_ACCOUNT);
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
  insert_payment(db, INVOICE_PAYMENTS, invoice_id, txn_id, amount, date);
  recalc_document(db, INVOICE_KIND, invoice_id);

  audit(db, "create", "invoice_payment", invoice_id,
        "Payment " + money_text(amount) + " of " + date + " on " + invoice.invoice_number,
        Json{{"before", before}, {"after", invoice_snapshot(db, invoice_id)}, {"txn_id", txn_id}});
  const Invoice after = existing_invoice(db, invoice_id);
  return {txn_id, after.status, after.paid};
}

void delete_payment(SQLite::Database& db, std::int64_t invoice_id, std::int64_t payment_id) {
  const DocumentPayment payment = removable_payment(db, INVOICE_PAYMENTS, invoice_id, payment_id);
  const Invoice invoice = existing_invoice(db, invoice_id);
  const Json before = invoice_snapshot(db, invoice_id);
  remove_payment(db, INVOICE_PAYMENTS, payment);
  recalc_document(db, INVOICE_KIND, invoice_id);

  audit(db, "delete", "invoice_payment", invoice_id,
        "Removed payment " + money_text(payment.amount) + " of " + payment.paid_date + " from " +
            invoice.invoice_number,
        Json{{"before", before},
             {"after", invoice_snapshot(db, invoice_id)},
             {"txn_id", payment.txn_id ? Json(*payment.txn_id) : Json()},
             {"amount_cents", payment.amount},
             {"paid_date", payment.paid_date},
             {"invoice_number", invoice.invoice_number}});
}

}  // namespace quilby
