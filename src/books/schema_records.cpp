// Rental records: security deposits, loans, depreciation, mileage and
// attachments. Each posting record keeps the id of the entry it wrote.
#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

// UNIQUE (property_tag, year) makes a second posting for the same pair fail, and NOT NULL on both
// columns is part of that rule, because SQLite treats NULLs as distinct in a unique index. An
// empty tag counts as a value, so there is one '' row per year. The transaction_id of the posting
// tables has no REFERENCES, unlike the txn_id columns: deleting the entry is not blocked and
// leaves the marker, which must be removed before that year can be posted again. kind and
// convention have no CHECK, so the database accepts any text there and the writers must keep to
// known values.
constexpr const char* kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS security_deposits (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      tenant_id INTEGER REFERENCES payees(id),
      tenant_name TEXT NOT NULL DEFAULT '',
      property_tag TEXT NOT NULL DEFAULT '',
      unit TEXT NOT NULL DEFAULT '',
      received_on TEXT NOT NULL,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      held_account_id INTEGER REFERENCES accounts(id),
      reference TEXT NOT NULL DEFAULT '',
      notes TEXT NOT NULL DEFAULT '',
      txn_id INTEGER REFERENCES transactions(id),
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS deposit_events (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      deposit_id INTEGER NOT NULL REFERENCES security_deposits(id) ON DELETE CASCADE,
      kind TEXT NOT NULL,
      event_date TEXT NOT NULL,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      account_id INTEGER REFERENCES accounts(id),
      notes TEXT NOT NULL DEFAULT '',
      txn_id INTEGER REFERENCES transactions(id),
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS loans (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      property_tag TEXT NOT NULL DEFAULT '',
      lender TEXT NOT NULL DEFAULT '',
      description TEXT NOT NULL DEFAULT '',
      loan_account_id INTEGER REFERENCES accounts(id),
      interest_account_id INTEGER REFERENCES accounts(id),
      escrow_account_id INTEGER REFERENCES accounts(id),
      original_cents INTEGER NOT NULL DEFAULT 0,
      opening_cents INTEGER NOT NULL DEFAULT 0,
      opening_on TEXT NOT NULL,
      rate_pct REAL NOT NULL DEFAULT 0,
      payment_cents INTEGER NOT NULL DEFAULT 0,
      escrow_cents INTEGER NOT NULL DEFAULT 0,
      opening_txn_id INTEGER REFERENCES transactions(id),
      notes TEXT NOT NULL DEFAULT '',
      is_active INTEGER NOT NULL DEFAULT 1,
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS loan_payments (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      loan_id INTEGER NOT NULL REFERENCES loans(id) ON DELETE CASCADE,
      kind TEXT NOT NULL DEFAULT 'payment',
      pay_date TEXT NOT NULL,
      total_cents INTEGER NOT NULL DEFAULT 0,
      interest_cents INTEGER NOT NULL DEFAULT 0,
      principal_cents INTEGER NOT NULL DEFAULT 0,
      escrow_cents INTEGER NOT NULL DEFAULT 0,
      account_id INTEGER REFERENCES accounts(id),
      txn_id INTEGER REFERENCES transactions(id),
      notes TEXT NOT NULL DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    // Land is kept apart from the cost because it is never depreciated.
    R"(CREATE TABLE IF NOT EXISTS depreciation_items (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      property_tag TEXT NOT NULL,
      description TEXT NOT NULL,
      kind TEXT NOT NULL DEFAULT 'improvement',
      cost_cents INTEGER NOT NULL DEFAULT 0,
      land_cents INTEGER NOT NULL DEFAULT 0,
      placed_on TEXT NOT NULL,
      life_years REAL NOT NULL DEFAULT 27.5,
      convention TEXT NOT NULL DEFAULT 'mid-month',
      disposed_on TEXT DEFAULT NULL,
      notes TEXT DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    // One marker per property and year, so a year is never posted twice.
    R"(CREATE TABLE IF NOT EXISTS depreciation_postings (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      property_tag TEXT NOT NULL,
      year INTEGER NOT NULL,
      transaction_id INTEGER,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      posted_at TEXT DEFAULT (datetime('now')),
      UNIQUE (property_tag, year)
    ))",
    R"(CREATE TABLE IF NOT EXISTS mileage (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      trip_date TEXT NOT NULL,
      property_tag TEXT NOT NULL DEFAULT '',
      purpose TEXT NOT NULL DEFAULT '',
      miles REAL NOT NULL DEFAULT 0,
      rate_cpm REAL NOT NULL DEFAULT 0,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      vehicle TEXT NOT NULL DEFAULT '',
      notes TEXT NOT NULL DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS mileage_postings (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      property_tag TEXT NOT NULL,
      year INTEGER NOT NULL,
      transaction_id INTEGER,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      miles REAL NOT NULL DEFAULT 0,
      posted_at TEXT DEFAULT (datetime('now')),
      UNIQUE (property_tag, year)
    ))",
    // The file itself is stored encrypted beside the company file.
    R"(CREATE TABLE IF NOT EXISTS attachments (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      entity_type TEXT NOT NULL DEFAULT 'transaction',
      entity_id INTEGER NOT NULL,
      filename TEXT NOT NULL DEFAULT '',
      mime TEXT NOT NULL DEFAULT '',
      bytes INTEGER NOT NULL DEFAULT 0,
      sha256 TEXT NOT NULL DEFAULT '',
      stored_name TEXT NOT NULL DEFAULT '',
      notes TEXT NOT NULL DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
};

// idx_att_entity serves lookups by entity_type alone or by both columns, so a query should give
// the type along with the id; the same id can occur under several types. The posting tables need
// no entry here because their UNIQUE constraint already makes an index, led by property_tag.
// idx_mileage_date helps when trip_date is compared bare: a year is the range from '2023-01-01' up
// to but not including '2024-01-01', whereas wrapping the column in substr() would prevent the
// seek. The indexes on deposit_id and loan_id also keep cascading deletes from scanning the child
// tables.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_dep_prop ON security_deposits(property_tag)",
    "CREATE INDEX IF NOT EXISTS idx_depev_dep ON deposit_events(deposit_id)",
    "CREATE INDEX IF NOT EXISTS idx_loanpay_loan ON loan_payments(loan_id)",
    "CREATE INDEX IF NOT EXISTS idx_att_entity ON attachments(entity_type, entity_id)",
    "CREATE INDEX IF NOT EXISTS idx_mileage_date ON mileage(trip_date)",
};

}  // namespace

// The arrays share their names with those of the other groups but sit in an unnamed namespace, so
// each group function returns its own file's pair. Attachments reach their owner through
// entity_type and entity_id without a foreign key, so no cascade from this group clears them; code
// that deletes an owner has to deal with its attachment rows itself.
SchemaGroup record_schema() { return {kTables, kIndexes}; }

}  // namespace quilby::detail
