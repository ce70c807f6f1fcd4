/*
 * Creates, edits, deletes and re-tags journal entries on the caller's connection. Edits and
 * deletions first find the entry, then stop if a reconciliation or an owner holds it, and take a
 * snapshot before writing so that the audit row can show the earlier state. A Segment change is
 * not stopped by either lock; it uses the owner to find the other entries and the record that must
 * change with this one. An edit replaces the lines as a whole, so what the old ones carried is
 * copied to the new before they are deleted.
 */
#include "ledger/transactions.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/audit.h"
#include "ledger/entry_snapshot.h"
#include "ledger/posting.h"
#include "ledger/transaction_locks.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

void check_segment(SQLite::Database& db, const std::string& tag) {
  if (auto error = segment_error(db, tag)) throw bad_request(*error);
}

// The Segment rule on every line's own Segment, else the entry's.
void check_line_segments(SQLite::Database& db, const std::string& entry_tag, const std::vector<PostingLine>& lines) {
  for (const PostingLine& line : lines) {
    const std::string own = line.segment.value_or("");
    check_segment(db, own.empty() ? entry_tag : own);
  }
}

// Nothing means there is no such row, while a NULL column reads as '', so callers can tell a
// missing entry from a blank field.
std::optional<std::string> stored_text(SQLite::Database& db, const char* sql, std::int64_t id) {
  SQLite::Statement query(db, sql);
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return column_text(query.getColumn(0));
}

// The description of an existing entry, for the audit summary; 404 otherwise.
std::string existing_description(SQLite::Database& db, std::int64_t id) {
  auto description = stored_text(db, "SELECT description FROM transactions WHERE id = ?", id);
  if (!description) throw not_found("Transaction not found.");
  return *description;
}

void check_unlocked(SQLite::Database& db, std::int64_t id, const char* verb, const std::string& reconciled,
                    const std::string& code) {
  // The reconciliation is asked first, so an entry that is both reconciled and owned is refused
  // with the reconciliation sentence. An owner's refusal carries no code.
  if (is_reconciled(db, id)) throw conflict(reconciled, code);
  if (auto owner = entry_owner(db, id, verb)) throw conflict(owner->refusal);
}

// The new lines, each taking the bank-posted flag of the first unused old
// line with the same account and amounts; a new line sent without a Segment
// takes that of the first unused old line saying the same, so a screen that
// does not show line Segments cannot drop them by editing the entry.
std::vector<PostingLine> with_carried_flags(SQLite::Database& db, std::int64_t id, std::vector<PostingLine> lines) {
  // The order by id settles which old line counts as first when several say the same.
  SQLite::Statement old(db, "SELECT account_id, debit, credit, cleared, segment FROM transaction_lines "
                            "WHERE transaction_id = ? ORDER BY id");
  old.bind(1, id);
  // Two separate pools, because an old line can be both cleared and tagged, and its flag and its
  // Segment may go to different new lines.
  std::vector<PostingLine> cleared;
  std::vector<PostingLine> tagged;
  while (old.executeStep()) {
    PostingLine line{old.getColumn(0).getInt64(), old.getColumn(1).getInt64(), old.getColumn(2).getInt64()};
    if (old.getColumn(3).getInt64() == 1) cleared.push_back(line);
    if (!old.getColumn(4).isNull()) {
      line.segment = old.getColumn(4).getString();
      tagged.push_back(line);
    }
  }
  // Takes the first pool line saying what `line` says out of the pool.
  const auto take = [](std::vector<PostingLine>& pool, const PostingLine& line) -> std::optional<PostingLine> {
    for (auto it = pool.begin(); it != pool.end(); ++it) {
      if (it->account_id == line.account_id && it->debit == line.debit && it->credit == line.credit) {
        PostingLine found = *it;
        pool.erase(it);
        return found;
      }
    }
    return std::nullopt;
  };
  for (PostingLine& line : lines) {
    // This overwrites any flag already on the line. If one of two old lines debiting 5000 on
    // account 7 was cleared, the first new line saying the same becomes cleared and the second
    // does not; a line changed to 5100 matches neither and is not cleared.
    line.cleared = take(cleared, line).has_value();
    // A Segment sent as '' counts as sent, so it removes the old one. Such a line takes nothing
    // from the pool, which leaves the old Segment for a later matching line.
    if (line.segment) continue;
    if (auto found = take(tagged, line)) line.segment = found->segment;
  }
  return lines;
}

std::string tag_text(const std::string& tag) { return tag.empty() ? "(none)" : tag; }

}  // namespace

std::int64_t create_transaction(SQLite::Database& db, const EntryInput& input) {
  check_accounts_active(db, input.lines);
  check_line_segments(db, input.property_tag, input.lines);
  return post_entry(db, {.date = input.date,
                         .description = input.description,
                         .reference = input.reference,
                         .notes = input.notes,
                         .property_tag = input.property_tag,
                         .batch_id = input.batch_id,
                         .lines = input.lines});
}

void update_transaction(SQLite::Database& db, std::int64_t id, const EntryInput& input) {
  // Called for its 404 alone; the audit row below uses the new description.
  existing_description(db, id);
  check_accounts_active(db, input.lines);
  // This must come before the Segment check, so that carried Segments are checked too, and before
  // the delete, since it reads the old rows.
  const std::vector<PostingLine> lines = with_carried_flags(db, id, input.lines);
  check_line_segments(db, input.property_tag, lines);
  check_unlocked(db, id, "change",
                 "This transaction is part of a completed reconciliation. Undo that reconciliation before editing it.",
                 "reconciled");
  const Json before = txn_snapshot(db, id);

  SQLite::Statement update(db,
                           "UPDATE transactions SET date = ?, description = ?, reference = ?, notes = ?, "
                           "property_tag = ? WHERE id = ?");
  update.bind(1, input.date);
  update.bind(2, input.description);
  update.bind(3, input.reference);
  update.bind(4, input.notes);
  update.bind(5, input.property_tag);
  update.bind(6, id);
  update.exec();
  // A request without a batch_id leaves the stored one alone; one given without a value sets it to
  // NULL.
  if (input.batch_id_given) {
    SQLite::Statement batch(db, "UPDATE transactions SET batch_id = ? WHERE id = ?");
    if (input.batch_id) {
      batch.bind(1, *input.batch_id);
    } else {
      batch.bind(1);
    }
    batch.bind(2, id);
    batch.exec();
  }
  SQLite::Statement remove(db, "DELETE FROM transaction_lines WHERE transaction_id = ?");
  remove.bind(1, id);
  remove.exec();
  write_entry_lines(db, id, lines);

  audit(db, "update", "transaction", id, input.description, Json{{"before", before}, {"after", txn_snapshot(db, id)}});
}

void delete_transaction(SQLite::Database& db, std::int64_t id) {
  // Read before the removal, because the audit row still needs it once the entry is gone.
  const std::string description = existing_description(db, id);
  check_unlocked(db, id, "remove",
                 "This transaction is part of a completed reconciliation. Undo that reconciliation before deleting "
                 "it.",
                 "");
  const Json before = txn_snapshot(db, id);
  remove_entry(db, id);
  audit(db, "delete", "transaction", id, description, Json{{"before", before}});
}

SegmentChange change_segment(SQLite::Database& db, std::int64_t id, const std::string& tag) {
  const auto old_tag = stored_text(db, "SELECT property_tag FROM transactions WHERE id = ?", id);
  if (!old_tag) throw not_found("Transaction not found.");
  check_segment(db, tag);
  const Json before = txn_snapshot(db, id);

  // The owner is looked up to learn what must move along; its refusal is not used.
  const std::optional<EntryOwner> owner = entry_owner(db, id, "change");
  // With entries 4 and 9 on the owner, a change to 9 updates both; with no owner, or an empty
  // list, it updates 9 alone. Lines are not touched, so one with its own Segment keeps it.
  std::vector<std::int64_t> moved = owner && !owner->entries.empty() ? owner->entries : std::vector<std::int64_t>{id};
  SQLite::Statement update(db, "UPDATE transactions SET property_tag = ? WHERE id = ?");
  for (const std::int64_t entry : moved) {
    update.bind(1, tag);
    update.bind(2, entry);
    update.exec();
    // SQLite does not accept new bindings on a statement that has run until it is reset.
    update.reset();
  }

  SegmentChange change{tag, std::nullopt};
  std::string summary = "Segment changed from " + tag_text(*old_tag) + " to " + tag_text(tag);
  // An owner without a table has no row to update, so the answer names no document even when
  // several entries moved.
  if (owner && !owner->segment_table.empty()) {
    // The table name comes from the fixed list of owning records.
    SQLite::Statement document(
        db, "UPDATE " + owner->segment_table + " SET property_tag = ?, updated_at = datetime('now') WHERE id = ?");
    document.bind(1, tag);
    document.bind(2, owner->id);
    document.exec();
    summary += ", and on " + owner->label;
    // The finished text can read "Segment changed from (none) to Oak, and on invoice 1001 and its
    // 2 entries".
    if (moved.size() > 1) summary += " and its " + std::to_string(moved.size()) + " entries";
    change.document = owner->label;
  }
  // The snapshots cover the requested entry alone; the others that moved are recorded by id under
  // "entries".
  Json detail{{"before", before}, {"after", txn_snapshot(db, id)}};
  if (moved.size() > 1) detail["entries"] = moved;
  audit(db, "update", "transaction", id, summary, detail);
  return change;
}

}  // namespace quilby
