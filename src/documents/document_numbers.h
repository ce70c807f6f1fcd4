#pragma once
// Numbers of documents that the program may assign (invoices, purchase
// orders): the next number of a series such as INV-1001, and whether a number
// is taken. Run inside the caller's transaction, under the database lock, so
// choosing and inserting a number cannot interleave with another request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

// A document just created with the number it was given or assigned.
struct NumberedDocument {
  std::int64_t id = 0;
  std::string number{};
};

// Where a kind of document keeps its numbers and how its series is written.
// Names come from fixed tables of the program, never from a request.
struct NumberSeries {
  const char* table;   // invoices
  const char* column;  // invoice_number
  const char* prefix;  // "INV": numbers read "INV-1001"
};

// Every stored number that begins with the prefix (any letter case) and ends
// in decimal digits counts with its trailing value; the next number is the
// largest such value, or 1000 when that is larger or there is none, plus one,
// written "{prefix}-" and zero-padded to at least four digits. Hand-typed
// numbers outside the series (2026-004, ACME-7) never break it.
std::string next_document_number(SQLite::Database& db, const NumberSeries& series);

// The number belongs to a document other than `except_id`.
bool document_number_used(SQLite::Database& db, const NumberSeries& series, const std::string& number,
                          std::optional<std::int64_t> except_id = std::nullopt);

// The pure part of next_document_number, for one stored number: its trailing
// value when it counts in the series, else nothing.
std::optional<std::uint64_t> series_value(std::string_view number, std::string_view prefix);

}  // namespace quilby
