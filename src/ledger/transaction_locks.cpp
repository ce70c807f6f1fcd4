/*
 * Answers which things hold a ledger entry by looking its id up in the document tables. The
 * DOC_OWNERS rows drive those lookups: posted_by and paid_by build their SQL from one row and hand
 * back a Found, which the public functions turn into a label or a refusal text. The reconciliation
 * test stands apart and reads only the entry's lines. Nothing here writes to the database.
 */
#include "ledger/transaction_locks.h"

#include <array>

#include <SQLiteCpp/Statement.h>

namespace quilby {

namespace {

// A kind without payments has both payments and payment_key null, so callers test payments before
// calling paid_by.
struct DocOwner {
  const char* table;
  const char* label;
  const char* number_column;
  const char* empty_number;   // shown for a document without a number
  const char* payments;       // its payment table, or nullptr
  const char* payment_key;
  const char* posted_message;  // {number} and {verb} are filled in
};

// The array order is the search order, and the first match wins in both public lookups.
constexpr std::array<DocOwner, 3> DOC_OWNERS{{
    {"invoices", "invoice", "invoice_number", "", "invoice_payments", "invoice_id",
     "This entry was posted by invoice {number}. To {verb} it, use the Invoices screen — a draft can be edited "
     "freely, and a finalized invoice can be voided."},
    {"bills", "bill", "bill_number", "(no number)", "bill_payments", "bill_id",
     "This entry was posted by bill {number}. To {verb} it, use the Bills screen — a draft can be edited freely, "
     "and a posted bill can be voided."},
    {"vendor_credits", "vendor credit", "credit_number", "(credit memo)", nullptr, nullptr,
     "This entry was posted by vendor credit {number}. To {verb} it, use the Vendor Credits screen — a draft can "
     "be edited freely, and a posted credit can be voided."},
}};

constexpr const char* PAYMENT_MESSAGE =
    "This entry is a payment against {label} {number}. To {verb} it, open that {label} and undo the payment, so "
    "the {label} balance stays in step with the ledger.";

// The search resumes after the inserted value, so a value that contains the key itself is not
// expanded again and the loop ends.
std::string filled(std::string text, std::string_view key, std::string_view value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

std::string number_text(const DocOwner& owner, const SQLite::Column& column) {
  std::string number = column.isNull() ? std::string() : column.getString();
  return number.empty() ? owner.empty_number : number;
}

// Table and column names come from DOC_OWNERS only; the entry id is bound.
struct Found {
  std::int64_t id;
  std::string number;
};

// Both uses of ?1 share the one bound id, so a voided document is found from its posting entry and
// from its reversing entry alike. The lowest document id wins if several match.
std::optional<Found> posted_by(SQLite::Database& db, const DocOwner& owner, std::int64_t transaction_id) {
  SQLite::Statement query(db, std::string("SELECT id, ") + owner.number_column + " FROM " + owner.table +
                                  " WHERE txn_id = ?1 OR void_txn_id = ?1 ORDER BY id LIMIT 1");
  query.bind(1, transaction_id);
  if (!query.executeStep()) return std::nullopt;
  return Found{query.getColumn(0).getInt64(), number_text(owner, query.getColumn(1))};
}

// Needs a row whose payments is set. The id returned is the document's, not the payment's.
std::optional<Found> paid_by(SQLite::Database& db, const DocOwner& owner, std::int64_t transaction_id) {
  SQLite::Statement query(db, std::string("SELECT d.id, d.") + owner.number_column + " FROM " + owner.payments +
                                  " p JOIN " + owner.table + " d ON d.id = p." + owner.payment_key +
                                  " WHERE p.txn_id = ? ORDER BY p.id LIMIT 1");
  query.bind(1, transaction_id);
  if (!query.executeStep()) return std::nullopt;
  return Found{query.getColumn(0).getInt64(), number_text(owner, query.getColumn(1))};
}

}  // namespace

bool is_reconciled(SQLite::Database& db, std::int64_t transaction_id) {
  SQLite::Statement query(db,
                          "SELECT 1 FROM transaction_lines WHERE transaction_id = ? AND reconciliation_id IS NOT NULL "
                          "LIMIT 1");
  query.bind(1, transaction_id);
  return query.executeStep();
}

std::optional<OwningDocument> owning_document(SQLite::Database& db, std::int64_t transaction_id) {
  for (const DocOwner& owner : DOC_OWNERS) {
    if (auto found = posted_by(db, owner, transaction_id)) {
      return OwningDocument{owner.table, found->id, std::string(owner.label) + " " + found->number};
    }
  }
  return std::nullopt;
}

// Within each kind, ownership is tested before payment. For a payment on bill 12 with the verb
// "remove", the label, number and verb are filled in turn: "This entry is a payment against bill
// 12. To remove it, open that bill and undo the payment".
std::optional<std::string> invoice_lock_error(SQLite::Database& db, std::int64_t transaction_id,
                                              std::string_view verb) {
  for (const DocOwner& owner : DOC_OWNERS) {
    if (auto found = posted_by(db, owner, transaction_id)) {
      return filled(filled(owner.posted_message, "{number}", found->number), "{verb}", verb);
    }
    // Vendor credits stop here, as paid_by would otherwise build its SQL from null pointers.
    if (!owner.payments) continue;
    if (auto found = paid_by(db, owner, transaction_id)) {
      return filled(filled(filled(PAYMENT_MESSAGE, "{label}", owner.label), "{number}", found->number), "{verb}",
                    verb);
    }
  }
  return std::nullopt;
}

}  // namespace quilby
