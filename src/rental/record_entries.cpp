/*
 * Decides whether a ledger entry belongs to a security deposit, a deposit movement, a loan or a
 * loan payment, and if so answers with a sentence saying where to change it. The installed hook
 * runs one query after another with the entry id and stops at the first that finds a row. When
 * none does, it answers with no owner, so these records raise no objection.
 */
#include "rental/record_entries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "ledger/transaction_locks.h"

namespace quilby {

namespace {

// One kind of record row that points at an entry; the sentence names the
// record by `{who}`, the text the query's first column gives.
struct RecordEntry {
  const char* sql;  // binds the entry id once; answers the text that names the record
  const char* message;
};

// Rows are tried from top to bottom. A new kind of record needs only another row, as long as its
// query takes one parameter and gives the name in its first column.
constexpr RecordEntry RECORD_ENTRIES[] = {
    {"SELECT tenant_name FROM security_deposits WHERE txn_id = ? ORDER BY id LIMIT 1",
     "This entry records the security deposit from {who}. To {verb} it, use the Deposits screen — a deposit "
     "without movements can be deleted there and recorded again."},
    {"SELECT d.tenant_name FROM deposit_events e JOIN security_deposits d ON d.id = e.deposit_id "
     "WHERE e.txn_id = ? ORDER BY e.id LIMIT 1",
     "This entry records a movement of the security deposit from {who}. To {verb} it, open that deposit on the "
     "Deposits screen and remove the movement, so what is held stays in step with the ledger."},
    {"SELECT lender FROM loans WHERE opening_txn_id = ? ORDER BY id LIMIT 1",
     "This entry is the opening entry of the {who} loan. To {verb} it, use the Loans screen — a loan without "
     "payments can be deleted there and entered again."},
    {"SELECT l.lender FROM loan_payments p JOIN loans l ON l.id = p.loan_id WHERE p.txn_id = ? ORDER BY p.id LIMIT 1",
     "This entry is a payment on the {who} loan. To {verb} it, open that loan on the Loans screen and remove the "
     "payment, so the loan's balance stays in step with the ledger."},
};

std::optional<EntryOwner> record_owner(SQLite::Database& db, std::int64_t transaction_id, std::string_view verb) {
  for (const RecordEntry& record : RECORD_ENTRIES) {
    SQLite::Statement query(db, record.sql);
    query.bind(1, transaction_id);
    if (!query.executeStep()) continue;
    const std::string who = column_text(query.getColumn(0));
    // With the name "Ann" and the verb "delete", the first sentence reads "the security deposit
    // from Ann. To delete it, use the Deposits screen".
    return EntryOwner{filled(filled(record.message, "{who}", who), "{verb}", verb)};
  }
  return std::nullopt;
}

}  // namespace

void install_rental_hooks() { add_entry_owner(record_owner); }

}  // namespace quilby
