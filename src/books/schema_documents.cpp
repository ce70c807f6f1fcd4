// Receivables and payables documents in their first definitions. A document
// that posts points at its journal entry through txn_id and void_txn_id.
#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

constexpr const char* kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS invoices (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      customer_id INTEGER REFERENCES payees(id),
      invoice_number TEXT NOT NULL UNIQUE,
      invoice_date TEXT NOT NULL,
      due_date TEXT NOT NULL,
      terms TEXT DEFAULT '',
      status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft','open','paid','void')),
      memo TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      subtotal_cents INTEGER NOT NULL DEFAULT 0,
      total_cents INTEGER NOT NULL DEFAULT 0,
      amount_paid_cents INTEGER NOT NULL DEFAULT 0,
      txn_id INTEGER REFERENCES transactions(id),
      void_txn_id INTEGER REFERENCES transactions(id),
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS invoice_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
      description TEXT DEFAULT '',
      qty REAL NOT NULL DEFAULT 1,
      rate_cents INTEGER NOT NULL DEFAULT 0,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      income_account_id INTEGER NOT NULL REFERENCES accounts(id),
      segment TEXT DEFAULT '',
      sort_order INTEGER NOT NULL DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS invoice_payments (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
      txn_id INTEGER REFERENCES transactions(id),
      amount_cents INTEGER NOT NULL DEFAULT 0,
      paid_date TEXT NOT NULL,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS bills (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      vendor_id INTEGER REFERENCES payees(id),
      bill_number TEXT DEFAULT '',
      bill_date TEXT NOT NULL,
      due_date TEXT NOT NULL,
      terms TEXT DEFAULT '',
      status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft','open','paid','void')),
      memo TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      total_cents INTEGER NOT NULL DEFAULT 0,
      amount_paid_cents INTEGER NOT NULL DEFAULT 0,
      txn_id INTEGER REFERENCES transactions(id),
      void_txn_id INTEGER REFERENCES transactions(id),
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS bill_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
      description TEXT DEFAULT '',
      amount_cents INTEGER NOT NULL DEFAULT 0,
      expense_account_id INTEGER NOT NULL REFERENCES accounts(id),
      segment TEXT DEFAULT '',
      sort_order INTEGER NOT NULL DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS bill_payments (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
      txn_id INTEGER REFERENCES transactions(id),
      amount_cents INTEGER NOT NULL DEFAULT 0,
      paid_date TEXT NOT NULL,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS recurring_bills (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      vendor_id INTEGER REFERENCES payees(id),
      name TEXT DEFAULT '',
      frequency TEXT NOT NULL DEFAULT 'monthly'
        CHECK (frequency IN ('weekly','monthly','quarterly','yearly')),
      next_date TEXT NOT NULL,
      terms TEXT DEFAULT '',
      memo TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      active INTEGER NOT NULL DEFAULT 1,
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS recurring_bill_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      recurring_id INTEGER NOT NULL REFERENCES recurring_bills(id) ON DELETE CASCADE,
      description TEXT DEFAULT '',
      amount_cents INTEGER NOT NULL DEFAULT 0,
      expense_account_id INTEGER NOT NULL REFERENCES accounts(id),
      segment TEXT DEFAULT '',
      sort_order INTEGER NOT NULL DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS vendor_credits (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      vendor_id INTEGER REFERENCES payees(id),
      credit_number TEXT DEFAULT '',
      credit_date TEXT NOT NULL,
      status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft','open','void')),
      memo TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      total_cents INTEGER NOT NULL DEFAULT 0,
      txn_id INTEGER REFERENCES transactions(id),
      void_txn_id INTEGER REFERENCES transactions(id),
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS vendor_credit_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      credit_id INTEGER NOT NULL REFERENCES vendor_credits(id) ON DELETE CASCADE,
      description TEXT DEFAULT '',
      amount_cents INTEGER NOT NULL DEFAULT 0,
      expense_account_id INTEGER NOT NULL REFERENCES accounts(id),
      segment TEXT DEFAULT '',
      sort_order INTEGER NOT NULL DEFAULT 0
    ))",
    // No cascade: a credit or bill that has been applied cannot simply vanish.
    R"(CREATE TABLE IF NOT EXISTS vendor_credit_applications (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      credit_id INTEGER NOT NULL REFERENCES vendor_credits(id),
      bill_id INTEGER NOT NULL REFERENCES bills(id),
      amount_cents INTEGER NOT NULL,
      applied_date TEXT NOT NULL,
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS payments_1099 (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      vendor_id INTEGER NOT NULL REFERENCES payees(id),
      paid_date TEXT NOT NULL,
      amount_cents INTEGER NOT NULL,
      memo TEXT DEFAULT '',
      created_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS purchase_orders (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      vendor_id INTEGER REFERENCES payees(id),
      po_number TEXT NOT NULL UNIQUE,
      po_date TEXT NOT NULL,
      expected_date TEXT DEFAULT '',
      status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open','converted','cancelled')),
      memo TEXT DEFAULT '',
      property_tag TEXT DEFAULT '',
      total_cents INTEGER NOT NULL DEFAULT 0,
      converted_bill_id INTEGER REFERENCES bills(id),
      created_at TEXT DEFAULT (datetime('now')),
      updated_at TEXT DEFAULT (datetime('now'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS purchase_order_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      po_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
      description TEXT DEFAULT '',
      qty REAL NOT NULL DEFAULT 1,
      rate_cents INTEGER NOT NULL DEFAULT 0,
      amount_cents INTEGER NOT NULL DEFAULT 0,
      expense_account_id INTEGER NOT NULL REFERENCES accounts(id),
      segment TEXT DEFAULT '',
      sort_order INTEGER NOT NULL DEFAULT 0
    ))",
};

// SQLite does not index a foreign key column by itself, so without the indexes on invoice_id,
// bill_id, recurring_id, credit_id and po_id both reading a document's lines and cascading its
// deletion would scan the whole child table. invoice_number and po_number are absent because
// UNIQUE already gives them an index. In idx_recur_active the equality column comes first: active
// = 1 AND next_date <= '2024-03-01' is then one contiguous range. Index names are shared by the
// whole database, so a name reused for another table, or kept for a changed column list, is
// silently skipped by IF NOT EXISTS.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_inv_customer ON invoices(customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_inv_status ON invoices(status)",
    "CREATE INDEX IF NOT EXISTS idx_inv_due ON invoices(due_date)",
    "CREATE INDEX IF NOT EXISTS idx_invl_invoice ON invoice_lines(invoice_id)",
    "CREATE INDEX IF NOT EXISTS idx_invpay_inv ON invoice_payments(invoice_id)",
    "CREATE INDEX IF NOT EXISTS idx_bill_vendor ON bills(vendor_id)",
    "CREATE INDEX IF NOT EXISTS idx_bill_status ON bills(status)",
    "CREATE INDEX IF NOT EXISTS idx_bill_due ON bills(due_date)",
    "CREATE INDEX IF NOT EXISTS idx_billl_bill ON bill_lines(bill_id)",
    "CREATE INDEX IF NOT EXISTS idx_billpay_bill ON bill_payments(bill_id)",
    "CREATE INDEX IF NOT EXISTS idx_recur_active ON recurring_bills(active, next_date)",
    "CREATE INDEX IF NOT EXISTS idx_recurl_rec ON recurring_bill_lines(recurring_id)",
    "CREATE INDEX IF NOT EXISTS idx_vc_vendor ON vendor_credits(vendor_id)",
    "CREATE INDEX IF NOT EXISTS idx_vc_status ON vendor_credits(status)",
    "CREATE INDEX IF NOT EXISTS idx_vcl_credit ON vendor_credit_lines(credit_id)",
    "CREATE INDEX IF NOT EXISTS idx_po_vendor ON purchase_orders(vendor_id)",
    "CREATE INDEX IF NOT EXISTS idx_po_status ON purchase_orders(status)",
    "CREATE INDEX IF NOT EXISTS idx_pol_po ON purchase_order_lines(po_id)",
};

}  // namespace

// The group holds spans over the two arrays, not copies. That works after the return because the
// arrays have static storage; spans over local vectors would dangle. The sizes come from the
// arrays, so a new statement needs no count changed elsewhere. These tables reference payees,
// accounts and transactions from the ledger group: SQLite accepts the CREATE before those exist,
// but with foreign keys on, writing rows needs them in place.
SchemaGroup document_schema() { return {kTables, kIndexes}; }

}  // namespace quilby::detail
