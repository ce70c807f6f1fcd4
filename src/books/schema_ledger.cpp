// Ledger, settings and log tables in their first definitions; the columns
// added later come from the column-upgrade list.
#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

// SQLite returns this text as the error message of the refused write. It is pasted between single
// quotes in the trigger SQL, so an apostrophe in it would break the statement.
constexpr char kClosedBooksMessage[] = "CLOSED_BOOKS: the books are closed through this date";

constexpr const char* kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS accounts (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      code TEXT NOT NULL UNIQUE,
      name TEXT NOT NULL,
      type TEXT NOT NULL CHECK (type IN ('asset','liability','equity','income','expense')),
      description TEXT DEFAULT '',
      is_active INTEGER DEFAULT 1,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS transactions (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      date TEXT NOT NULL,
      description TEXT NOT NULL,
      reference TEXT DEFAULT '',
      notes TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS transaction_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      transaction_id INTEGER NOT NULL REFERENCES transactions(id) ON DELETE CASCADE,
      account_id INTEGER NOT NULL REFERENCES accounts(id),
      debit INTEGER DEFAULT 0,
      credit INTEGER DEFAULT 0,
      memo TEXT DEFAULT '',
      cleared INTEGER DEFAULT 0,
      reconciliation_id INTEGER DEFAULT NULL
    ))",
    R"(CREATE TABLE IF NOT EXISTS reconciliations (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id INTEGER NOT NULL REFERENCES accounts(id),
      statement_date TEXT NOT NULL,
      statement_balance_cents INTEGER NOT NULL,
      beginning_balance_cents INTEGER NOT NULL,
      cleared_balance_cents INTEGER NOT NULL,
      outstanding_snapshot TEXT DEFAULT NULL,
      bank_posted_snapshot TEXT DEFAULT NULL,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS properties (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL UNIQUE,
      sort_order INTEGER DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS property_days (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      property_tag TEXT NOT NULL,
      year INTEGER NOT NULL,
      fair_days INTEGER DEFAULT NULL,
      personal_days INTEGER DEFAULT NULL,
      updated_at TEXT DEFAULT (datetime('now')),
      UNIQUE (property_tag, year)
    ))",
    R"(CREATE TABLE IF NOT EXISTS payees (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL UNIQUE,
      default_account_id INTEGER DEFAULT NULL REFERENCES accounts(id),
      notes TEXT DEFAULT '',
      is_active INTEGER DEFAULT 1,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS budgets (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL,
      fiscal_year INTEGER NOT NULL,
      property_tag TEXT DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS budget_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      budget_id INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE,
      account_id INTEGER NOT NULL REFERENCES accounts(id),
      period INTEGER NOT NULL DEFAULT 0,
      amount INTEGER NOT NULL DEFAULT 0,
      UNIQUE (budget_id, account_id, period)
    ))",
    R"(CREATE TABLE IF NOT EXISTS book_close (
      id INTEGER PRIMARY KEY CHECK (id = 1),
      closed_through TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT '',
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS audit_log (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      ts TEXT DEFAULT (datetime('now')),
      action TEXT NOT NULL,
      entity TEXT NOT NULL,
      entity_id INTEGER,
      summary TEXT DEFAULT '',
      detail TEXT DEFAULT ''
    ))",
    R"(CREATE TABLE IF NOT EXISTS csv_mappings (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL,
      header_key TEXT NOT NULL UNIQUE,
      mapping_json TEXT NOT NULL,
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    // The account each statement account of an import file was booked to.
    R"(CREATE TABLE IF NOT EXISTS statement_accounts (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      statement_key TEXT NOT NULL UNIQUE,
      label TEXT NOT NULL DEFAULT '',
      account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS company_profile (
      id INTEGER PRIMARY KEY CHECK (id = 1),
      company_name TEXT DEFAULT '',
      address1 TEXT DEFAULT '',
      address2 TEXT DEFAULT '',
      city TEXT DEFAULT '',
      state TEXT DEFAULT '',
      zip TEXT DEFAULT '',
      country TEXT DEFAULT '',
      phone TEXT DEFAULT '',
      email TEXT DEFAULT '',
      website TEXT DEFAULT '',
      logo_data TEXT DEFAULT '',
      date_format TEXT DEFAULT 'YYYY-MM-DD',
      segment_required INTEGER DEFAULT 0,
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
};

constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_tl_txn ON transaction_lines(transaction_id)",
    "CREATE INDEX IF NOT EXISTS idx_tl_acct ON transaction_lines(account_id)",
    "CREATE INDEX IF NOT EXISTS idx_tl_recon ON transaction_lines(reconciliation_id)",
    // Covers the per-account sums of the statements, which then read no table
    // rows; by entry id too, so that a run of entries is summed without a join.
    "CREATE INDEX IF NOT EXISTS idx_tl_acct_txn_amounts "
    "ON transaction_lines(account_id, transaction_id, debit, credit)",
    "CREATE INDEX IF NOT EXISTS idx_t_date ON transactions(date)",
    "CREATE INDEX IF NOT EXISTS idx_t_prop ON transactions(property_tag)",
    "CREATE INDEX IF NOT EXISTS idx_t_batch ON transactions(batch_id)",
    // A property's journal, newest first, and its period sums, without a scan.
    "CREATE INDEX IF NOT EXISTS idx_t_prop_date ON transactions(property_tag, date)",
    // The unreconciled and the reconciled lines of one account, and the sum of
    // the reconciled ones without reading the lines themselves.
    "CREATE INDEX IF NOT EXISTS idx_tl_acct_recon "
    "ON transaction_lines(account_id, reconciliation_id, transaction_id, debit, credit)",
    // An import fingerprint can be stored once; hand entries (NULL) are unconstrained.
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_t_import_fp ON transactions(import_fp) "
    "WHERE import_fp IS NOT NULL",
};

// Indexes over columns that only the schema steps guarantee in older books.
constexpr const char* kIndexesAfterSteps[] = {
    // Check numbers from the highest down, for the next check's number.
    "CREATE INDEX IF NOT EXISTS idx_t_check_number ON transactions(length(ltrim(reference, '0')), "
    "ltrim(reference, '0')) WHERE length(reference) BETWEEN 1 AND 9 AND reference NOT GLOB '*[^0-9]*'",
};

// The closing date lives in the database so that every writer of entries obeys
// it. Only the columns that change what an entry says are guarded: batch_id,
// import_fp, cleared and reconciliation_id stay writable in a closed period.
struct ClosingTrigger {
  // Also the key for IF NOT EXISTS: a changed rule under an old name has no effect on a database
  // that already has the trigger, unless it is dropped first.
  const char* name;
  // Pasted after BEFORE, so it carries the table too. UPDATE OF fires when a listed column appears
  // in SET, even if its value stays the same.
  const char* event;
  // An SQL expression, not a value. An INSERT trigger has no OLD row and a DELETE trigger no NEW
  // row, so it must fit the event.
  const char* entry_date;            // the date of the entry the write touches
  const char* new_date = nullptr;    // and, for a date move, the date it moves to
};

// Lines carry no date, so their triggers look up the entry's. When deleting an entry cascades to
// its lines, the entry row is already gone, the subquery gives NULL and the line trigger does not
// fire; trg_close_txn_delete is what refuses that delete.
constexpr ClosingTrigger kClosingTriggers[] = {
    {"trg_close_txn_insert", "INSERT ON transactions", "NEW.date"},
    {"trg_close_txn_update",
     "UPDATE OF date, description, reference, notes, property_tag ON transactions", "OLD.date",
     "NEW.date"},
    {"trg_close_txn_delete", "DELETE ON transactions", "OLD.date"},
    {"trg_close_line_insert", "INSERT ON transaction_lines",
     "(SELECT date FROM transactions WHERE id = NEW.transaction_id)"},
    {"trg_close_line_update", "UPDATE OF account_id, debit, credit, memo ON transaction_lines",
     "(SELECT date FROM transactions WHERE id = OLD.transaction_id)"},
    {"trg_close_line_delete", "DELETE ON transaction_lines",
     "(SELECT date FROM transactions WHERE id = OLD.transaction_id)"},
};

}  // namespace

SchemaGroup ledger_schema() { return {kTables, kIndexes}; }

std::span<const char* const> indexes_after_steps() { return kIndexesAfterSteps; }

// The closing date is put in as a subquery, not as its current value, so changing the book_close
// row takes effect at the next write without recreating the triggers.
std::vector<TriggerStatement> closing_triggers() {
  // The closing date of row 1; '' (books open) when the row is missing.
  const std::string closed = "COALESCE((SELECT closed_through FROM book_close WHERE id = 1), '')";
  std::vector<TriggerStatement> statements;
  for (const auto& trigger : kClosingTriggers) {
    // The closing date itself is closed: with '2023-12-31', an entry of that day is refused and
    // one of '2024-01-01' passes.
    std::string touches_closed = std::string(trigger.entry_date) + " <= " + closed;
    // Checking both ends of a date move stops an open entry from being moved into the closed
    // period, say from 2024-02-01 to 2023-11-30, as well as a closed one from being moved out.
    if (trigger.new_date)
      touches_closed += std::string(" OR ") + trigger.new_date + " <= " + closed;
    // The parentheses are needed because AND binds tighter than OR; without them the NEW.date test
    // would apply even with the books open. The <> '' test matters for an entry with an empty
    // date, since '' <= '' is true and would refuse it on open books. RAISE(ABORT) undoes the
    // current statement but leaves the surrounding transaction open, so the caller still has to
    // roll back.
    statements.push_back({trigger.name, std::string("CREATE TRIGGER IF NOT EXISTS ") +
                                            trigger.name + " BEFORE " + trigger.event +
                                            " WHEN " + closed + " <> '' AND (" + touches_closed +
                                            ") BEGIN SELECT RAISE(ABORT, '" +
                                            kClosedBooksMessage + "'); END"});
  }
  return statements;
}

}  // namespace quilby::detail
