#pragma once
// The lines of ledger documents (invoices, bills, purchase orders and their
// kin): quantity × rate priced in exact cents, the quantity rules of a line
// body, and writing and summing a document's lines in its own line table.
// The database functions run inside the caller's transaction.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_header.h"

namespace quilby {

// qty × rate_cents with the quantity at its shortest decimal form, rounded
// once to a whole cent, half up. nullopt when the quantity is not finite or
// the product passes MAX_DOCUMENT_CENTS.
std::optional<Cents> line_amount_cents(double qty, Cents rate_cents);

// The stored quantity of line `n` (from 1) of a body; `value` is null when
// the key is absent. Absent, empty text and a numeric zero mean 1; the text
// "0" stays 0. Refuses (400) "Line {n} quantity must be a number.",
// "Line {n} has an invalid quantity {value}." and "Line {n} quantity must not
// be negative.".
double line_quantity(const Json* value, int n);

// Where a kind of document keeps its lines. Names come from fixed tables of
// the program, never from a request.
struct LineTable {
  const char* table;           // invoice_lines
  const char* owner_column;    // invoice_id
  const char* account_column;  // income_account_id
  bool priced;                 // has qty and rate_cents columns
};

struct DocumentLine {
  std::string description{};  // trimmed
  double qty = 1;             // priced tables only
  Cents rate_cents = 0;       // priced tables only
  Cents amount_cents = 0;
  std::int64_t account_id = 0;
  std::string segment{};      // trimmed
};

// Replaces the document's lines with `lines`, sort_order 0, 1, 2... in order.
void write_document_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id,
                          const std::vector<DocumentLine>& lines);

// The sum of the lines' amounts; nullopt when it passes MAX_DOCUMENT_CENTS.
std::optional<Cents> lines_total(const std::vector<DocumentLine>& lines);

// Reads the money of line `n` (from 1) into `line`; `prefix` is "Line {n}".
using LineAmountReader = std::function<void(const Json& body_line, int n, const std::string& prefix, DocumentLine& line)>;

// The `rate` of line `prefix` ("Line {n}") in cents, absent meaning 0;
// refuses (400) "{prefix} has an invalid rate." (naming the value when
// `show_value`) and "{prefix} rate must not be negative.".
Cents line_rate_cents(const Json& body_line, const std::string& prefix, bool show_value);

// Sets the amount of a priced line from its quantity and rate; 400
// "{prefix} amount is too large." past MAX_DOCUMENT_CENTS.
void price_document_line(DocumentLine& line, const std::string& prefix);

// The money of an unpriced line: `amount` in dollars, absent meaning 0;
// refuses (400) "{prefix} has an invalid amount." and "{prefix} amount must
// not be negative.".
void plain_line_money(const Json& body_line, int n, const std::string& prefix, DocumentLine& line);

// A draft body read at the edge: the header, the document's own number
// (trimmed, possibly empty), the lines and their total.
struct DraftInput {
  DocumentHeader header{};
  std::string number{};
  std::vector<DocumentLine> lines{};
  Cents total = 0;
};

// The header (read_document_header), then each line in order: its account,
// its money through `amount`, its description and segment; 400 `too_large`
// when the total passes the bound; then the text field `number_key`.
DraftInput read_draft_body(const Json& body, const DocumentWords& words, const LineAmountReader& amount,
                           const std::string& too_large, const char* number_key);

// The document's stored lines in sort_order, then id order: description,
// amount, account and segment (quantity and rate are left at their defaults).
std::vector<DocumentLine> stored_document_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id);

struct AccountAmount {
  std::int64_t account_id = 0;
  Cents amount = 0;
  std::string segment{};  // the lines' own Segment; '' for the document's
};

// The document's stored lines grouped by account and their own Segment, in
// sort_order then id order, each group in the place where it first occurs.
std::vector<AccountAmount> amounts_by_account(SQLite::Database& db, const LineTable& table,
                                              std::int64_t document_id);

}  // namespace quilby
