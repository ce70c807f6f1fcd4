#pragma once
// Hand-entered journal entries: create, change, delete, and the Segment
// change that is allowed even on locked entries. Each runs inside the caller's
// transaction and checks everything before its first write; the audit row is
// written in that same transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "ledger/transaction_body.h"

namespace quilby {

// Account and Segment checks (400), then posts the entry; answers its id.
std::int64_t create_transaction(SQLite::Database& db, const EntryInput& input);

// 404 for no entry; 400 for the account and Segment checks; 409 for a
// reconciled (code 'reconciled') or document-owned entry. Rewrites the lines,
// carrying each old bank-posted flag to one new line that says the same thing.
void update_transaction(SQLite::Database& db, std::int64_t id, const EntryInput& input);

// 404 for no entry; 409 for a reconciled or document-owned entry.
void delete_transaction(SQLite::Database& db, std::int64_t id);

struct SegmentChange {
  std::string property_tag{};
  std::optional<std::string> document{};  // the owning document's label, when it moved too
};

// `tag` is the trimmed new Segment. 404 for no entry, 400 for the Segment check.
SegmentChange change_segment(SQLite::Database& db, std::int64_t id, const std::string& tag);

}  // namespace quilby
