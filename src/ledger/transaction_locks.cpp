/*
 * Tells whether an entry is held by a reconciliation or an owning record, asking the registered
 * lookups in the order they were added and stopping at the first that answers.
 */
#include "ledger/transaction_locks.h"

#include <vector>

#include <SQLiteCpp/Statement.h>

namespace quilby {

namespace {

// Written at start-up only, then read by every worker.
std::vector<EntryOwnerLookup>& lookups() {
  static std::vector<EntryOwnerLookup> all;
  return all;
}

}  // namespace

void add_entry_owner(EntryOwnerLookup lookup) {
  for (EntryOwnerLookup known : lookups()) {
    // The same function pointer is kept once, so adding it again neither repeats its query nor
    // moves its place in the order.
    if (known == lookup) return;
  }
  lookups().push_back(lookup);
}

bool is_reconciled(SQLite::Database& db, std::int64_t transaction_id) {
  SQLite::Statement query(db,
                          "SELECT 1 FROM transaction_lines WHERE transaction_id = ? AND reconciliation_id IS NOT NULL "
                          "LIMIT 1");
  query.bind(1, transaction_id);
  return query.executeStep();
}

std::optional<EntryOwner> entry_owner(SQLite::Database& db, std::int64_t transaction_id, std::string_view verb) {
  for (EntryOwnerLookup lookup : lookups()) {
    if (auto owner = lookup(db, transaction_id, verb)) return owner;
  }
  return std::nullopt;
}

std::string filled(std::string text, std::string_view key, std::string_view value) {
  // The search resumes after the inserted value, so a value that itself contains the key is not
  // expanded again.
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace quilby
