/*
 * Traces a ledger entry back to its document and answers in two forms: an EntryOwner with a
 * refusal sentence and the document's entries for the ledger, and a JSON link for the screens.
 * Both start from find_owner, which goes through DOCUMENT_KINDS in order, looking in each kind's
 * own table and then among its payments. The ledger learns of the first form through
 * install_document_hooks.
 */
#include "documents/entry_owner.h"

#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "books/money.h"
#include "documents/document_kinds.h"
#include "ledger/transaction_locks.h"

namespace quilby {

namespace {

constexpr const char* PAYMENT_MESSAGE =
    "This entry is a payment against {label} {number}. To {verb} it, open that {label} and undo the payment, so "
    "the {label} balance stays in step with the ledger.";

// A document found for an entry: `kind` of link, the document's row.
struct Found {
  const DocumentKind* kind;
  const char* link_kind;
  bool payment;
  std::int64_t id;
  std::string number;  // NULL as ''
  std::string status;
  // Stays 0 when the entry is a posting or a reversal.
  Cents amount;        // of a payment
};

// Table and column names come from the descriptors only; the entry id is bound.
std::optional<Found> find_owner(SQLite::Database& db, std::int64_t txn_id) {
  // The first match ends the search, so the order of the descriptors decides if more than one
  // could claim the entry.
  for (const DocumentKind* kind : DOCUMENT_KINDS) {
    // The fourth column tells the two roles apart. With txn_id 10 and void_txn_id 15, looking up
    // 15 gives 1 and looking up 10 gives 0. On a document not voided the comparison is NULL, which
    // getInt reads as 0, so it counts as the posting.
    SQLite::Statement posted(db, std::string("SELECT id, ") + kind->number_column + ", status, void_txn_id = ?1 FROM " +
                                     kind->table + " WHERE txn_id = ?1 OR void_txn_id = ?1 ORDER BY id LIMIT 1");
    posted.bind(1, txn_id);
    if (posted.executeStep()) {
      const bool voided = posted.getColumn(3).getInt() == 1;
      return Found{kind, voided ? kind->link.voided : kind->link.posted, false, posted.getColumn(0).getInt64(),
                   column_text(posted.getColumn(1)), column_text(posted.getColumn(2)), 0};
    }
    if (!kind->payments) continue;
    SQLite::Statement paid(db, std::string("SELECT d.id, d.") + kind->number_column + ", d.status, p.amount_cents FROM " +
                                   kind->payments->table + " p JOIN " + kind->table + " d ON d.id = p." +
                                   kind->payments->owner_column + " WHERE p.txn_id = ? ORDER BY p.id LIMIT 1");
    paid.bind(1, txn_id);
    if (paid.executeStep()) {
      return Found{kind, kind->link.payment, true, paid.getColumn(0).getInt64(), column_text(paid.getColumn(1)),
                   column_text(paid.getColumn(2)), paid.getColumn(3).getInt64()};
    }
  }
  return std::nullopt;
}

// The posting, the reversing entry and every payment of one document.
std::vector<std::int64_t> document_entries(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  std::vector<std::int64_t> entries;
  SQLite::Statement own(db, std::string("SELECT txn_id, void_txn_id FROM ") + kind.table + " WHERE id = ?");
  own.bind(1, id);
  while (own.executeStep()) {
    // A draft adds nothing here, a posted document one entry and a voided one two.
    for (int column : {0, 1}) {
      if (!own.getColumn(column).isNull()) entries.push_back(own.getColumn(column).getInt64());
    }
  }
  if (kind.payments) {
    // Payments without an entry are filtered out, since their NULL would be read as entry 0.
    SQLite::Statement paid(db, std::string("SELECT txn_id FROM ") + kind.payments->table + " WHERE " +
                                   kind.payments->owner_column + " = ? AND txn_id IS NOT NULL ORDER BY id");
    paid.bind(1, id);
    while (paid.executeStep()) entries.push_back(paid.getColumn(0).getInt64());
  }
  return entries;
}

// Whichever of a document's entries is moved to another Segment, the
// document and all its entries move with it, so no property keeps half of it.
std::optional<EntryOwner> document_owner(SQLite::Database& db, std::int64_t txn_id, std::string_view verb) {
  const auto found = find_owner(db, txn_id);
  // No value means that this hook makes no claim on the entry.
  if (!found) return std::nullopt;
  const DocumentKind& kind = *found->kind;
  // An unnumbered document gets the kind's substitute text, so the refusal has no gap where the
  // number belongs.
  const std::string number = found->number.empty() ? kind.empty_number : found->number;
  // The payment sentence is shared by the kinds and needs the label filled in as well;
  // posted_message already belongs to one kind.
  const std::string refusal =
      found->payment ? filled(filled(filled(PAYMENT_MESSAGE, "{label}", kind.label), "{number}", number), "{verb}", verb)
                     : filled(filled(kind.posted_message, "{number}", number), "{verb}", verb);
  return EntryOwner{refusal, std::string(kind.label) + " " + number, kind.table, found->id,
                    document_entries(db, kind, found->id)};
}

}  // namespace

void install_document_hooks() { add_entry_owner(document_owner); }

Json entry_link(SQLite::Database& db, std::int64_t txn_id) {
  const auto found = find_owner(db, txn_id);
  // An entry without a document is an ordinary answer here, not a refusal.
  if (!found) return {{"linked", false}};
  const LinkWords& words = found->kind->link;
  // The id and number keys come from the descriptor, so each kind answers under its own field
  // names.
  Json link = {{"linked", true},
               {"kind", found->link_kind},
               {words.id_key, found->id},
               {words.number_key, found->number.empty() ? found->kind->link_empty_number : found->number},
               {"status", found->status}};
  // The amount is added just for payments of kinds whose descriptor asks for it.
  if (found->payment && words.payment_amount) link["amount"] = from_cents(found->amount);
  return link;
}

}  // namespace quilby
