/*
 * Checks journal entries and writes them with their lines and audit rows. EntryPoster does the
 * work: an entry's date, lines and accounts are checked first, then the room left under the books'
 * total, and only then is anything inserted. post writes one entry, while post_all checks a whole
 * list before writing it with two multi-row inserts. A poster keeps its prepared statements, the
 * accounts it found active and the running total of debits between calls, so later entries cost
 * fewer queries. Hand edits use the free functions, which share the same checks but read
 * everything afresh.
 */
#include "ledger/posting.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "base/json.h"
#include "base/refusal.h"
#include "books/audit.h"
#include "books/dates.h"
#include "ledger/entry_snapshot.h"

namespace quilby {

namespace {

// A missing value is bound as NULL, not as ''. SQLite treats NULLs as distinct in a unique column,
// so many entries can go without an import_fp.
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
  // checked_lines has already dropped the empty lines, so a line that passes here has exactly one
  // side above zero.
  if (line.debit > 0 && line.credit > 0) throw bad_request("A line cannot have both a debit and a credit.");
  // Amounts a document computed (a quantity times a rate) meet the bound of a typed one.
  for (const Cents amount : {line.debit, line.credit}) {
    if (amount > MAX_AMOUNT_CENTS) throw AmountTooLarge(money_text(amount));
  }
}

}  // namespace

std::vector<PostingLine> without_empty_lines(std::vector<PostingLine> lines) {
  // Only exact zeros go: a line with a debit of -5 stays, so that check_line_amounts can refuse
  // it.
  std::erase_if(lines, [](const PostingLine& line) { return line.debit == 0 && line.credit == 0; });
  return lines;
}

namespace {

Cents debits_of(const std::vector<PostingLine>& lines) {
  Cents debits = 0;
  for (const PostingLine& line : lines) debits = add_cents(debits, line.debit);
  return debits;
}

// Exact; books whose debits already pass 64 bits (SQLite refuses the sum) are past the bound.
// Read from the running totals, a row per account and month kept with every
// line, since summing every line made each posting as slow as the books are long.
Cents books_debits(SQLite::Database& db) {
  try {
    return db.execAndGet("SELECT COALESCE(SUM(debits), 0) FROM account_month_totals").getInt64();
  } catch (const SQLite::Exception& error) {
    if (std::string_view(error.what()).find("integer overflow") == std::string_view::npos) throw;
    // One past the bound is enough: refuse_past_books_total caps it to the bound and finds no room
    // left.
    return MAX_BOOKS_TOTAL_CENTS + 1;
  }
}

void refuse_past_books_total(Cents held, Cents debits) {
  // Compares with the room left instead of adding, so the sum cannot overflow. With 500 cents of
  // room, debits of 500 pass and 501 are refused. Capping held keeps the room from going below
  // zero.
  if (debits <= MAX_BOOKS_TOTAL_CENTS - std::min(held, MAX_BOOKS_TOTAL_CENTS)) return;
  throw bad_request("This change would take the books' total debits past " + money_text(MAX_BOOKS_TOTAL_CENTS) +
                    ", the most their totals can hold. Nothing was recorded.");
}

}  // namespace

void check_books_total(SQLite::Database& db, Cents debits) { refuse_past_books_total(books_debits(db), debits); }

void check_entry_lines(const std::vector<PostingLine>& lines) {
  if (lines.size() < 2) throw bad_request("A transaction must have at least two line items.");
  Cents debits = 0;
  Cents credits = 0;
  for (const PostingLine& line : lines) {
    debits = add_cents(debits, line.debit);
    credits = add_cents(credits, line.credit);
  }
  // Amounts are whole cents, so equality is exact: debits of 6000 and 4000 match one credit of
  // 10000.
  if (debits != credits) {
    throw bad_request("Debits ($" + money_text(debits) + ") must equal Credits ($" + money_text(credits) + ").");
  }
}

namespace {

constexpr const char* ACTIVE_ACCOUNT_SQL = "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1";
constexpr const char* INSERT_LINES_HEAD =
    "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, memo, cleared, segment) VALUES ";
// One placeholder for each column of INSERT_LINES_HEAD, in the order bind_line fills them; the
// three must change together.
constexpr const char* LINE_VALUES = "(?, ?, ?, ?, ?, ?, ?)";
const std::string INSERT_LINE_SQL = std::string(INSERT_LINES_HEAD) + LINE_VALUES;
// Unlike the single insert in EntryPoster, this one names the id, since post_all chooses the ids
// itself.
constexpr const char* INSERT_ENTRIES_HEAD =
    "INSERT INTO transactions (id, date, description, reference, notes, property_tag, batch_id, import_fp) VALUES ";
constexpr const char* ENTRY_VALUES = "(?, ?, ?, ?, ?, ?, ?, ?)";

// Moves `at` on by seven, so the next row of a multi-row insert continues where this one stopped:
// the second line starts at parameter 8. Every parameter is bound each time, NULL included,
// because a reset keeps old bindings and the previous line's segment would otherwise carry over.
void bind_line(SQLite::Statement& insert, int& at, std::int64_t transaction_id, const PostingLine& line) {
  insert.bind(at++, transaction_id);
  insert.bind(at++, line.account_id);
  insert.bind(at++, line.debit);
  insert.bind(at++, line.credit);
  insert.bind(at++, line.memo);
  insert.bind(at++, line.cleared ? 1 : 0);
  if (!line.segment || line.segment->empty()) {
    insert.bind(at++);  // NULL: the line follows its entry's Segment, also after a Segment change
  } else {
    insert.bind(at++, *line.segment);
  }
}

// A failed step (a closed-books trigger) stays on the statement until it is
// reset, so the next entry through the same statement must not inherit it.
void run_and_reset(SQLite::Statement& statement) {
  try {
    statement.exec();
  } catch (...) {
    // tryReset does not throw, whereas reset would report the failed step again and replace the
    // error being passed on.
    statement.tryReset();
    throw;
  }
  statement.reset();
}

// `known_active` holds ids already found active, which are not asked again;
// those found active now are added to it.
void check_accounts_active(SQLite::Statement& active, const std::vector<PostingLine>& lines,
                           std::unordered_set<std::int64_t>& known_active) {
  // A set, so an account used on several lines is asked once and the refusal lists ids in
  // ascending order: unknown accounts 9, 4 and 9 give [4, 9].
  std::set<std::int64_t> wanted;
  for (const PostingLine& line : lines) {
    if (!known_active.contains(line.account_id)) wanted.insert(line.account_id);
  }
  std::string offending;
  for (std::int64_t id : wanted) {  // ascending
    // SQLite refuses to bind a statement that has been stepped and not reset.
    active.reset();
    active.bind(1, id);
    if (active.executeStep()) {
      known_active.insert(id);
      continue;
    }
    offending += (offending.empty() ? "" : ", ") + std::to_string(id);
  }
  active.reset();
  if (!offending.empty()) throw bad_request("Unknown or inactive account id(s): [" + offending + "].");
}

void write_entry_lines(SQLite::Statement& insert, std::int64_t transaction_id, const std::vector<PostingLine>& lines) {
  for (const PostingLine& line : lines) {
    insert.reset();
    int at = 1;
    bind_line(insert, at, transaction_id, line);
    run_and_reset(insert);
  }
}

}  // namespace

void check_accounts_active(SQLite::Database& db, const std::vector<PostingLine>& lines) {
  SQLite::Statement active(db, ACTIVE_ACCOUNT_SQL);
  // Starts empty, so every account on the lines is looked up.
  std::unordered_set<std::int64_t> none;
  check_accounts_active(active, lines, none);
}

void write_entry_lines(SQLite::Database& db, std::int64_t transaction_id, const std::vector<PostingLine>& lines) {
  // Only the room in the books is checked here. The old lines must be deleted first, or their
  // debits would count as well as the new ones.
  check_books_total(db, debits_of(lines));
  SQLite::Statement insert(db, INSERT_LINE_SQL);
  write_entry_lines(insert, transaction_id, lines);
}

// Prepares a poster's statements for a single entry; a caller with many entries should keep one
// EntryPoster.
std::int64_t post_entry(SQLite::Database& db, const Posting& posting) { return EntryPoster(db).post(posting); }

void remove_entry(SQLite::Database& db, std::int64_t transaction_id) {
  for (const char* sql : {"DELETE FROM transaction_lines WHERE transaction_id = ?", "DELETE FROM transactions WHERE id = ?"}) {
    SQLite::Statement remove(db, sql);
    remove.bind(1, transaction_id);
    remove.exec();
  }
}

// next_id_ takes the larger of the recorded sequence and the highest id present. If entries 11 and
// 12 were deleted, the sequence still says 12 while the highest id is 10, and the next id is 13.
// With no entries at all it is 1.
EntryPoster::EntryPoster(SQLite::Database& db)
    : db_(db),
      active_(db, ACTIVE_ACCOUNT_SQL),
      insert_entry_(db,
                    "INSERT INTO transactions (date, description, reference, notes, property_tag, batch_id, "
                    "import_fp) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      insert_line_(db, INSERT_LINE_SQL),
      // What AUTOINCREMENT would give the next entry: above every id ever used.
      next_id_(db,
               "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'transactions'), 0), "
               "COALESCE((SELECT MAX(id) FROM transactions), 0)) + 1") {}

EntryPoster::~EntryPoster() = default;

std::vector<PostingLine> EntryPoster::checked_lines(const Posting& posting) {
  if (parse_iso_date(posting.date) != posting.date) {
    throw bad_request("Invalid date '" + posting.date + "' — expected YYYY-MM-DD.");
  }
  // Empty lines go before the count is taken: two lines of which one is empty are refused as fewer
  // than two.
  std::vector<PostingLine> lines = without_empty_lines(posting.lines);
  for (const PostingLine& line : lines) check_line_amounts(line);
  check_entry_lines(lines);
  check_accounts_active(active_, lines, active_ids_);
  return lines;
}

void EntryPoster::append_audit(const Posting& posting, std::int64_t id) {
  if (!posting.audit) return;
  const PostingAudit& row = *posting.audit;
  // The snapshot is read back from the database, so the entry and its lines must be written before
  // this runs.
  audit(db_, row.action, row.entity, row.entity_id.value_or(id), row.summary.value_or(posting.description),
        Json{{"after", txn_snapshot(db_, id)}});
}

void EntryPoster::check_books_room(Cents debits) {
  // Read on first use only; debits that reach the books by another route afterwards are not seen
  // by this poster.
  if (!books_debits_) books_debits_ = books_debits(db_);
  refuse_past_books_total(*books_debits_, debits);
}

std::int64_t EntryPoster::post(const Posting& posting) {
  const std::vector<PostingLine> lines = checked_lines(posting);
  const Cents debits = debits_of(lines);
  check_books_room(debits);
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
  // Must be read before the lines are inserted, as each of them sets a new last row id.
  const std::int64_t id = db_.getLastInsertRowid();
  write_entry_lines(insert_line_, id, lines);
  append_audit(posting, id);
  *books_debits_ += debits;  // only once written: a refused entry adds nothing
  return id;
}

SQLite::Statement& EntryPoster::many_rows(std::map<std::size_t, std::unique_ptr<SQLite::Statement>>& cache,
                                          const std::string& head, const std::string& values, std::size_t rows) {
  // The key is only the row count, so each head needs its own cache. Three rows give the head
  // followed by three groups of placeholders.
  std::unique_ptr<SQLite::Statement>& statement = cache[rows];
  if (!statement) {
    std::string sql = head;
    for (std::size_t i = 0; i < rows; ++i) sql += (i ? "," : "") + values;
    statement = std::make_unique<SQLite::Statement>(db_, sql);
  }
  statement->reset();
  return *statement;
}

std::vector<std::int64_t> EntryPoster::post_all(const std::vector<Posting>& postings) {
  std::vector<std::vector<PostingLine>> lines;
  lines.reserve(postings.size());
  std::size_t line_count = 0;
  Cents debits = 0;
  for (const Posting& posting : postings) {
    lines.push_back(checked_lines(posting));
    line_count += lines.back().size();
    // The list is weighed as a whole: with room for 100, entries of 60 and 50 are both refused
    // before either is written.
    debits = add_cents(debits, debits_of(lines.back()));
  }
  std::vector<std::int64_t> ids;
  // With no rows the statement would end after VALUES, which is not valid SQL.
  if (postings.empty()) return ids;
  check_books_room(debits);

  // The ids are chosen here, as AUTOINCREMENT would, so the lines can name them.
  next_id_.reset();
  next_id_.executeStep();
  // With 41 as the next id, three postings get 41, 42 and 43.
  const std::int64_t first = next_id_.getColumn(0).getInt64();
  next_id_.reset();
  SQLite::Statement& entries = many_rows(entry_batches_, INSERT_ENTRIES_HEAD, ENTRY_VALUES, postings.size());
  int at = 1;
  for (std::size_t i = 0; i < postings.size(); ++i) {
    const Posting& posting = postings[i];
    ids.push_back(first + static_cast<std::int64_t>(i));
    entries.bind(at++, ids.back());
    entries.bind(at++, posting.date);
    entries.bind(at++, posting.description);
    entries.bind(at++, posting.reference);
    entries.bind(at++, posting.notes);
    entries.bind(at++, posting.property_tag);
    bind_optional(entries, at++, posting.batch_id);
    bind_optional(entries, at++, posting.import_fp);
  }
  run_and_reset(entries);
  SQLite::Statement& insert_lines = many_rows(line_batches_, INSERT_LINES_HEAD, LINE_VALUES, line_count);
  // Parameters are numbered afresh in each statement, so the count restarts for the lines.
  at = 1;
  for (std::size_t i = 0; i < postings.size(); ++i) {
    for (const PostingLine& line : lines[i]) bind_line(insert_lines, at, ids[i], line);
  }
  run_and_reset(insert_lines);
  for (std::size_t i = 0; i < postings.size(); ++i) append_audit(postings[i], ids[i]);
  *books_debits_ += debits;
  return ids;
}

}  // namespace quilby
