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

namespace {

constexpr const char* ACTIVE_ACCOUNT_SQL = "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1";
constexpr const char* INSERT_LINE_SQL =
    "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, memo, cleared) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// A failed step (a closed-books trigger) stays on the statement until it is
// reset, so the next entry through the same statement must not inherit it.
void run_and_reset(SQLite::Statement& statement) {
  try {
    statement.exec();
  } catch (...) {
    statement.tryReset();
    throw;
  }
  statement.reset();
}

void check_accounts_active(SQLite::Statement& active, const std::vector<PostingLine>& lines) {
  std::set<std::int64_t> wanted;
  for (const PostingLine& line : lines) wanted.insert(line.account_id);
  std::string offending;
  for (std::int64_t id : wanted) {  // ascending
    active.reset();
    active.bind(1, id);
    if (active.executeStep()) continue;
    offending += (offending.empty() ? "" : ", ") + std::to_string(id);
  }
  active.reset();
  if (!offending.empty()) throw bad_request("Unknown or inactive account id(s): [" + offending + "].");
}

void write_entry_lines(SQLite::Statement& insert, std::int64_t transaction_id, const std::vector<PostingLine>& lines) {
  for (const PostingLine& line : lines) {
    insert.reset();
    insert.bind(1, transaction_id);
    insert.bind(2, line.account_id);
    insert.bind(3, line.debit);
    insert.bind(4, line.credit);
    insert.bind(5, line.memo);
    insert.bind(6, line.cleared ? 1 : 0);
    run_and_reset(insert);
  }
}

}  // namespace

void check_accounts_active(SQLite::Database& db, const std::vector<PostingLine>& lines) {
  SQLite::Statement active(db, ACTIVE_ACCOUNT_SQL);
  check_accounts_active(active, lines);
}

void write_entry_lines(SQLite::Database& db, std::int64_t transaction_id, const std::vector<PostingLine>& lines) {
  SQLite::Statement insert(db, INSERT_LINE_SQL);
  write_entry_lines(insert, transaction_id, lines);
}

std::int64_t post_entry(SQLite::Database& db, const Posting& posting) { return EntryPoster(db).post(posting); }

EntryPoster::EntryPoster(SQLite::Database& db)
    : db_(db),
      active_(db, ACTIVE_ACCOUNT_SQL),
      insert_entry_(db,
                    "INSERT INTO transactions (date, description, reference, notes, property_tag, batch_id, "
                    "import_fp) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      insert_line_(db, INSERT_LINE_SQL) {}

std::int64_t EntryPoster::post(const Posting& posting) {
  if (parse_iso_date(posting.date) != posting.date) {
    throw bad_request("Invalid date '" + posting.date + "' — expected YYYY-MM-DD.");
  }
  const std::vector<PostingLine> lines = without_empty_lines(posting.lines);
  for (const PostingLine& line : lines) check_line_amounts(line);
  check_entry_lines(lines);
  check_accounts_active(active_, lines);

  SQLite::Statement& insert = insert_entry_;
  insert.reset();
  insert.bind(1, posting.date);
  insert.bind(2, posting.description);
  insert.bind(3, posting.reference);
  insert.bind(4, posting.notes);
  insert.bind(5, posting.property_tag);
  bind_optional(insert, 6, posting.batch_id);
  bind_optional(insert, 7, posting.import_fp);
  run_and_reset(insert);
  const std::int64_t id = db_.getLastInsertRowid();
  write_entry_lines(insert_line_, id, lines);

  if (posting.audit) {
    const PostingAudit& row = *posting.audit;
    audit(db_, row.action, row.entity, row.entity_id.value_or(id), row.summary.value_or(posting.description),
          Json{{"after", txn_snapshot(db_, id)}});
  }
  return id;
}

}  // namespace quilby
