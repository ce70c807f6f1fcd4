#include "ledger/posting.h"

#include <set>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "books/dates.h"
#include "ledger/entry_snapshot.h"
#include "shell/json.h"
#include "shell/refusal.h"

namespace quilby {

namespace {

void bind_optional(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

// The per-line rules that a request body checks with the received values;
// callers that build lines themselves get the same refusal in cents.
void check_line_amounts(const PostingLine& line) {
  if (line.debit < 0) throw bad_request("Debit amounts must not be negative (got " + money_text(line.debit) + ").");
  if (line.credit < 0) throw bad_request("Credit amounts must not be negative (got " + money_text(line.credit) + ").");
  if (line.debit > 0 && line.credit > 0) throw bad_request("A line cannot have both a debit and a credit.");
  // Amounts a document computed (a quantity times a rate) meet the bound of a typed one.
  for (const Cents amount : {line.debit, line.credit}) {
    if (amount > MAX_AMOUNT_CENTS) throw AmountTooLarge(money_text(amount));
  }
}

}  // namespace

std::vector<PostingLine> without_empty_lines(std::vector<PostingLine> lines) {
  std::erase_if(lines, [](const PostingLine& line) { return line.debit == 0 && line.credit == 0; });
  return lines;
}

void check_entry_lines(const std::vector<PostingLine>& lines) {
  if (lines.size() < 2) throw bad_request("A transaction must have at least two line items.");
  Cents debits = 0;
  Cents credits = 0;
  for (const PostingLine& line : lines) {
    debits = add_cents(debits, line.debit);
    credits = add_cents(credits, line.credit);
  }
  if (debits != credits) {
    throw bad_request("Debits ($" + money_text(debits) + ") must equal Credits ($" + money_text(credits) + ").");
  }
}

void check_accounts_active(SQLite::Database& db, const std::vector<PostingLine>& lines) {
  std::set<std::int64_t> wanted;
  for (const PostingLine& line : lines) wanted.insert(line.account_id);
  SQLite::Statement active(db, "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1");
  std::string offending;
  for (std::int64_t id : wanted) {  // ascending
    active.reset();
    active.bind(1, id);
    if (active.executeStep()) continue;
    offending += (offending.empty() ? "" : ", ") + std::to_string(id);
  }
  if (!offending.empty()) throw bad_request("Unknown or inactive account id(s): [" + offending + "].");
}

void write_entry_lines(SQLite::Database& db, std::int64_t transaction_id, const std::vector<PostingLine>& lines) {
  SQLite::Statement insert(db,
                           "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, memo, cleared) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
  for (const PostingLine& line : lines) {
    insert.reset();
    insert.bind(1, transaction_id);
    insert.bind(2, line.account_id);
    insert.bind(3, line.debit);
    insert.bind(4, line.credit);
    insert.bind(5, line.memo);
    insert.bind(6, line.cleared ? 1 : 0);
    insert.exec();
  }
}

std::int64_t post_entry(SQLite::Database& db, const Posting& posting) {
  if (parse_iso_date(posting.date) != posting.date) {
    throw bad_request("Invalid date '" + posting.date + "' — expected YYYY-MM-DD.");
  }
  const std::vector<PostingLine> lines = without_empty_lines(posting.lines);
  for (const PostingLine& line : lines) check_line_amounts(line);
  check_entry_lines(lines);
  check_accounts_active(db, lines);

  SQLite::Statement insert(db,
                           "INSERT INTO transactions (date, description, reference, notes, property_tag, batch_id, "
                           "import_fp) VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, posting.date);
  insert.bind(2, posting.description);
  insert.bind(3, posting.reference);
  insert.bind(4, posting.notes);
  insert.bind(5, posting.property_tag);
  bind_optional(insert, 6, posting.batch_id);
  bind_optional(insert, 7, posting.import_fp);
  insert.exec();
  const std::int64_t id = db.getLastInsertRowid();
  write_entry_lines(db, id, lines);

  if (posting.audit) {
    const PostingAudit& row = *posting.audit;
    audit(db, row.action, row.entity, row.entity_id.value_or(id), row.summary.value_or(posting.description),
          Json{{"after", txn_snapshot(db, id)}});
  }
  return id;
}

}  // namespace quilby
