#pragma once
// Reading the body of a document draft (invoice, bill, vendor credit and the
// like) at the edge: the header fields every such document shares, in the
// order the user sees their sentences, and the account of each line. The
// words of the messages come from the document. Pure, safe from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

// The largest amount a document line or total may carry, so that every sum of
// documents, payments and credits stays far inside 64 bits.
inline constexpr Cents MAX_DOCUMENT_CENTS = MAX_AMOUNT_CENTS;  // what a posting accepts

// The keys and sentences of one kind of document.
struct DocumentWords {
  std::string_view date_key;          // "bill_date"
  std::string_view date_required;     // "A bill date is required."
  std::string_view date_word;         // "bill": "Invalid bill date ...", "... before the bill date."
  std::string_view party_key;         // "vendor_id"
  std::string_view party_required;    // "A vendor is required."
  std::string_view lines_required;    // "A bill needs at least one line item."
  std::string_view line_account_key;  // "expense_account_id"
  std::string_view line_account;      // "an expense account": "Line 1 needs an expense account."
  bool has_due_date = true;           // reads terms and due_date; without, the due date is the date
  std::string_view invalid_body{};    // the refusal of a body that is not an object; '' for the usual one
  std::string_view invalid_line_account{};  // "has an invalid expense account."; '' names the key and value
  std::string_view expected_key{};          // "expected_date": an optional date read after the date; '' for none
};

struct DocumentHeader {
  std::string date{};      // canonical
  std::string due_date{};  // canonical; from the terms when none was given
  std::int64_t party_id = 0;
  std::string terms{};         // trimmed
  std::string memo{};          // trimmed
  std::string property_tag{};  // trimmed
  std::string expected_date{};  // canonical, '' when not given; kinds with an expected_key only
};

// The checks up to and including "the lines are a non-empty array"; the
// lines themselves are the document's to read.
DocumentHeader read_document_header(const Json& body, const DocumentWords& words);

// The party id of the body: 400 `party_required` when absent, null, empty or
// 0, "Invalid {party_key} {value}." when not a whole number.
std::int64_t read_party_id(const Json& body, const DocumentWords& words);

// A line of the body numbered `n` from 1: 400 when it is not an object or its
// account id is missing or not a whole number.
std::int64_t read_line_account(const Json& line, std::size_t n, const DocumentWords& words);

// Canonical YYYY-MM-DD for the journal's ISO forms and a week without its day
// (2026-W03, 2026W03, meaning its Monday); nothing for any other text.
std::optional<std::string> document_date(const std::string& text);

// A trimmed text field; absent or null reads as '', another type is refused.
std::string document_text(const Json& body, std::string_view key);

// The date of a void: the body's `date`, today when it is absent or empty;
// an unreadable one is refused (400).
std::string void_date(const Json& body);

// Terms beginning with "net" that contain digits add that many days (all the
// digits read as one number); anything else gives the document date.
std::string terms_due_date(std::string_view terms, const std::string& date);

}  // namespace quilby
