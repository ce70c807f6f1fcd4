/*
 * Builds a document's journal lines, checks that they balance, posts them through the ledger and
 * links the entry to the document. The control total and the line amounts come from separate
 * sources, so the sum check is what catches a disagreement before post_entry is reached. The link
 * is written last, since it needs the posted entry's id.
 */
#include "documents/document_posting.h"

#include <SQLiteCpp/Statement.h>

#include <string>

#include "base/refusal.h"

namespace quilby {

std::int64_t post_document_entry(SQLite::Database& db, Posting posting) {
  Cents debits = 0;
  Cents credits = 0;
  for (const PostingLine& line : posting.lines) {
    debits += line.debit;
    credits += line.credit;
  }
  if (debits != credits) {
    throw Refusal(500, "Internal posting is unbalanced: debits " + std::to_string(debits) + " != credits " +
                           std::to_string(credits) + ".");
  }
  // Clears any audit the caller filled in; posting is taken by value, so the caller's own copy is
  // unchanged.
  posting.audit = std::nullopt;
  return post_entry(db, posting);
}

std::vector<PostingLine> document_entry_lines(SQLite::Database& db, const LineTable& table, std::int64_t id,
                                              std::int64_t control_account, Cents total, EntrySides sides) {
  std::vector<PostingLine> lines;
  for (const AccountAmount& group : amounts_by_account(db, table, id)) {
    // With control_debited, groups of 6000 and 4000 become credits against a control debit of
    // 10000; without it the sides swap, so one function serves both a posting and its reversal.
    lines.push_back({.account_id = group.account_id,
                     .debit = sides.control_debited ? 0 : group.amount,
                     .credit = sides.control_debited ? group.amount : 0,
                     .segment = group.segment});
  }
  const PostingLine control{.account_id = control_account,
                            .debit = sides.control_debited ? total : 0,
                            .credit = sides.control_debited ? 0 : total};
  lines.insert(sides.control_first ? lines.begin() : lines.end(), control);
  return lines;
}

void mark_document_posted(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const char* status,
                          const char* txn_column, std::int64_t txn_id) {
  // Table and column come from the descriptors and the callers' constants.
  SQLite::Statement update(db, std::string("UPDATE ") + kind.table + " SET status = ?, " + txn_column +
                                   " = ?, updated_at = datetime('now') WHERE id = ?");
  update.bind(1, status);
  update.bind(2, txn_id);
  update.bind(3, id);
  update.exec();
}

}  // namespace quilby
