#pragma once
// The one way journal entries reach the ledger: every hand entry, document,
// record and import posts through post_entry, which enforces the balance rule
// and appends the audit row, and leaves through remove_entry. Call inside the
// caller's transaction (get_db).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "books/money.h"

namespace quilby {

// One debit or credit; a line with neither is dropped before saving.
struct PostingLine {
  std::int64_t account_id = 0;
  Cents debit = 0;
  Cents credit = 0;
  std::string memo{};
  bool cleared = false;  // bank-posted (set by an import of a cleared bank row)
  // The line's own Segment; none or '' follows the entry's. A hand edit
  // keeps an old line's Segment on a line sent without one.
  std::optional<std::string> segment{};
};

// Which audit row a posting appends. The entity id defaults to the new entry's.
struct PostingAudit {
  std::string action = "create";
  std::string entity = "transaction";
  std::optional<std::int64_t> entity_id{};
  std::optional<std::string> summary{};  // default: the entry's description
};

// A journal entry to insert. The date is canonical ISO text; property_tag is
// the Segment ('' for none). The caller has run the Segment check.
struct Posting {
  std::string date{};
  std::string description{};
  std::string reference{};
  std::string notes{};
  std::string property_tag{};
  std::optional<std::string> batch_id{};   // shared by the entries of one batch screen
  std::optional<std::string> import_fp{};  // import fingerprint, unique among entries
  std::vector<PostingLine> lines{};
  // nullopt writes no audit row: imports, and documents whose own audit row
  // records the posting, post that way.
  std::optional<PostingAudit> audit = PostingAudit{};
};

// The most the books may hold in debits, and so in credits: every total formed
// from their lines (an account's, a report's, both sides added) then fits in 64 bits.
inline constexpr Cents MAX_BOOKS_TOTAL_CENTS = 1'000'000'000'000'000'000;

// 400 naming MAX_BOOKS_TOTAL_CENTS when `debits` more would take the books past it.
void check_books_total(SQLite::Database& db, Cents debits);

// Drops empty lines, then refuses (400) a non-canonical date, a negative
// amount, a line with both sides, fewer than two lines, unequal totals, an
// unknown or inactive account, or debits past MAX_BOOKS_TOTAL_CENTS, with the sentences of the transaction screens.
// Inserts the entry and its lines, appends the audit row with detail
// {"after": snapshot}, and answers the new entry's id. A date in the closed
// period fails with the closing-date database error, which the caller lets
// roll its transaction back.
std::int64_t post_entry(SQLite::Database& db, const Posting& posting);

// Deletes an entry, lines first; the closing-date triggers refuse one in a
// closed period. The caller writes its own audit row.
void remove_entry(SQLite::Database& db, std::int64_t transaction_id);

// post_entry for many entries on one connection: the statements (whose
// INSERTs compile the closed-books triggers and foreign-key checks) are
// prepared once, not once per entry, and an account found active is not
// asked again. Same rules, same refusals; no account may be deactivated
// while one poster is in use.
class EntryPoster {
 public:
  explicit EntryPoster(SQLite::Database& db);
  ~EntryPoster();
  std::int64_t post(const Posting& posting);

  // The same for many entries, each checked as post checks it, written by one
  // INSERT for the entries and one for their lines (a statement costs more
  // than the rows it writes); answers their ids in order. A failure after
  // the first write leaves the earlier writes: run it inside a savepoint.
  std::vector<std::int64_t> post_all(const std::vector<Posting>& postings);

 private:
  std::vector<PostingLine> checked_lines(const Posting& posting);
  void check_books_room(Cents debits);
  void append_audit(const Posting& posting, std::int64_t id);
  SQLite::Statement& many_rows(std::map<std::size_t, std::unique_ptr<SQLite::Statement>>& cache,
                               const std::string& head, const std::string& values, std::size_t rows);

  SQLite::Database& db_;
  SQLite::Statement active_;
  SQLite::Statement insert_entry_;
  SQLite::Statement insert_line_;
  SQLite::Statement next_id_;
  std::optional<Cents> books_debits_;  // read once, then kept as entries are added
  // Accounts found active: nothing a poster's caller does between entries
  // deactivates one, and asking for each line cost more than writing it.
  std::unordered_set<std::int64_t> active_ids_;
  std::map<std::size_t, std::unique_ptr<SQLite::Statement>> entry_batches_;  // by number of entries
  std::map<std::size_t, std::unique_ptr<SQLite::Statement>> line_batches_;   // by number of lines
};

// For a hand edit only: writes the new lines of an existing entry whose old
// lines were just deleted. The lines must already have passed
// check_entry_lines and check_accounts_active.
void write_entry_lines(SQLite::Database& db, std::int64_t transaction_id, const std::vector<PostingLine>& lines);

// The balance rule on lines that carry no empty line: 400 with "A transaction
// must have at least two line items." or "Debits ($x) must equal Credits ($y).".
void check_entry_lines(const std::vector<PostingLine>& lines);

// 400 "Unknown or inactive account id(s): [ids]." when a line names no active account.
void check_accounts_active(SQLite::Database& db, const std::vector<PostingLine>& lines);

// The lines left once those with neither a debit nor a credit are gone.
std::vector<PostingLine> without_empty_lines(std::vector<PostingLine> lines);

}  // namespace quilby
