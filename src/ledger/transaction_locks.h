#pragma once
// What keeps hand edits away from an entry: a finished reconciliation that
// includes one of its lines, or a record that owns it (a document, a deposit,
// a loan). The owners are told to the ledger at start-up through
// add_entry_owner, before any request; the lookups run inside the caller's
// transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

// A record that owns an entry, and what the ledger says about it.
struct EntryOwner {
  std::string refusal{};        // the 409 sentence for a hand change or removal
  std::string label{};          // "invoice 1001"; '' when a Segment change stays on the entry
  std::string segment_table{};  // the owner's table, whose property_tag follows the entry's; '' for none
  std::int64_t id = 0;          // the owner's row in segment_table
  // Every entry of the owner (posting, reversing, payments), this one among
  // them; a Segment change moves them all. Empty: this entry alone.
  std::vector<std::int64_t> entries{};
};

// `verb` is "change" or "remove"; nothing when the lookup's records do not own the entry.
using EntryOwnerLookup = std::optional<EntryOwner> (*)(SQLite::Database& db, std::int64_t transaction_id,
                                                        std::string_view verb);

// Adds a lookup, asked after those added before it. Call at start-up only.
void add_entry_owner(EntryOwnerLookup lookup);

// An entry with a line whose reconciliation_id is set.
bool is_reconciled(SQLite::Database& db, std::int64_t transaction_id);

// The first owner a lookup finds; nothing for an ordinary entry.
std::optional<EntryOwner> entry_owner(SQLite::Database& db, std::int64_t transaction_id, std::string_view verb);

// `{key}` in `text` replaced by `value`, every time.
std::string filled(std::string text, std::string_view key, std::string_view value);

}  // namespace quilby
