/*
 * Turns the JSON body of a draft into a DocumentHeader and throws at the first field that fails.
 * Dates leave document_date in canonical form, which lets later code compare them as text and cut
 * them at fixed positions. The document date and the terms are read before the due date, which may
 * be derived from them. Lines are only tested for being a non-empty array; read_line_account then
 * handles one line at a time. No id is looked up here, so a well-formed one may still name no row.
 */
#include "documents/document_header.h"

#include <cctype>

#include <date/date.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

// More digits than any calendar holds: refused instead of overflowing.
constexpr std::size_t MAX_TERM_DIGITS = 6;

std::string str(std::string_view text) { return std::string(text); }

// Empty text passes too; document_date tests the length first, so its pieces are not empty.
bool all_digits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

std::optional<std::string> document_date(const std::string& text) {
  // A week without its day gets day 1, its Monday: 2026-W03 becomes 2026-W03-1, and the short form
  // below turns 2026W03 into 2026W031. Weeks that do not exist are left to parse_iso_date.
  if (text.size() == 8 && text.substr(4, 2) == "-W" && all_digits(text.substr(0, 4)) && all_digits(text.substr(6))) {
    return parse_iso_date(text + "-1");
  }
  if (text.size() == 7 && text[4] == 'W' && all_digits(text.substr(0, 4)) && all_digits(text.substr(5))) {
    return parse_iso_date(text + "1");
  }
  return parse_iso_date(text);
}

namespace {

// Blank ids get the "required" message, other unusable ones the "invalid" message, so callers test
// this before they use whole_number. Text of spaces and the number 0 both count as blank.
bool blank_id(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_string()) return trimmed(value.get_ref<const std::string&>()).empty();
  const auto number = whole_number(value);
  return number && *number == 0;
}

// The value must already be known to be a string, since get_ref throws its own error on other
// types. The message shows the value as sent, not the trimmed text.
std::string date_field(const Json& value, const std::string& message_start) {
  auto canonical = document_date(trimmed(value.get_ref<const std::string&>()));
  if (!canonical) throw bad_request(message_start + shown_value(value) + " — expected YYYY-MM-DD.");
  return *canonical;
}

}  // namespace

std::string document_text(const Json& body, std::string_view key) {
  auto it = body.find(str(key));
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request("The " + str(key) + " must be text.");
  return trimmed(it->get_ref<const std::string&>());
}

std::string terms_due_date(std::string_view terms, const std::string& date) {
  const std::string lowered = [&] {
    std::string text = trimmed(terms);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }();
  std::string digits;
  // Digits are joined across anything between them: "Net 30" gives 30, while "net 10/30" gives
  // 1030. "2/10 net 30" does not begin with "net" and leaves the date unchanged.
  for (char c : lowered) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (!lowered.starts_with("net") || digits.empty()) return date;
  // This must come before std::stoi, which throws its own exception on a number too large for an
  // int.
  if (digits.size() > MAX_TERM_DIGITS) throw bad_request("The terms give a due date too far away.");
  // The date must be canonical, because year, month and day are cut out by position. From
  // 2026-01-15, "net 30" gives 2026-02-14.
  const date::year_month_day start{
      date::year{std::stoi(date.substr(0, 4))},
      date::month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
      date::day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
  const date::year_month_day due{date::sys_days{start} + date::days{std::stoi(digits)}};
  // A fifth year digit would break the ten-character form and the text comparison of dates.
  if (due.year() > date::year{9999}) throw bad_request("The terms give a due date too far away.");
  return date::format("%F", date::sys_days{due});
}

DocumentHeader read_document_header(const Json& body, const DocumentWords& words) {
  if (!body.is_object()) {
    throw bad_request(words.invalid_body.empty() ? "Invalid request body (expected a JSON object)."
                                                 : str(words.invalid_body));
  }
  DocumentHeader header;

  auto date = body.find(str(words.date_key));
  if (date == body.end() || !date->is_string() || trimmed(date->get_ref<const std::string&>()).empty()) {
    throw bad_request(str(words.date_required));
  }
  header.date = date_field(*date, "Invalid " + str(words.date_word) + " date ");

  // Kinds without a due date keep this value, so the field is filled for them too.
  header.due_date = header.date;
  if (words.has_due_date) {
    header.terms = document_text(body, "terms");
    auto due = body.find("due_date");
    // A due date that is absent, blank or not text counts as not given, and the terms decide. One
    // that is given wins over the terms.
    if (due != body.end() && due->is_string() && !trimmed(due->get_ref<const std::string&>()).empty()) {
      header.due_date = date_field(*due, "Invalid due date ");
    } else {
      header.due_date = terms_due_date(header.terms, header.date);
    }
    // Text order is date order here because both are canonical. An equal due date is allowed.
    if (header.due_date < header.date) {
      throw bad_request("The due date cannot be before the " + str(words.date_word) + " date.");
    }
  }

  if (!words.expected_key.empty()) {
    auto expected = body.find(str(words.expected_key));
    // The expected date is optional: a blank or non-text value leaves it empty, but text that
    // cannot be read as a date is refused.
    if (expected != body.end() && expected->is_string() && !trimmed(expected->get_ref<const std::string&>()).empty()) {
      header.expected_date = date_field(*expected, "Invalid expected date ");
    }
  }

  header.party_id = read_party_id(body, words);

  auto lines = body.find("lines");
  if (lines == body.end() || !lines->is_array() || lines->empty()) throw bad_request(str(words.lines_required));

  header.memo = document_text(body, "memo");
  header.property_tag = document_text(body, "property_tag");
  return header;
}

std::int64_t read_party_id(const Json& body, const DocumentWords& words) {
  auto party = body.find(str(words.party_key));
  if (party == body.end() || blank_id(*party)) throw bad_request(str(words.party_required));
  const auto party_id = whole_number(*party);
  if (!party_id) throw bad_request("Invalid " + str(words.party_key) + " " + shown_value(*party) + ".");
  return *party_id;
}

std::int64_t read_line_account(const Json& line, std::size_t n, const DocumentWords& words) {
  const std::string prefix = "Line " + std::to_string(n);
  if (!line.is_object()) throw bad_request(prefix + " is malformed.");
  auto account = line.find(str(words.line_account_key));
  if (account == line.end() || blank_id(*account)) throw bad_request(prefix + " needs " + str(words.line_account) + ".");
  const auto id = whole_number(*account);
  // A kind with its own sentence uses that; the others fall through to a message naming the key
  // and the value.
  if (!id && !words.invalid_line_account.empty()) throw bad_request(prefix + " " + str(words.invalid_line_account));
  if (!id) {
    throw bad_request(prefix + " has an invalid " + str(words.line_account_key) + " " + shown_value(*account) + ".");
  }
  return *id;
}

// An unreadable date is refused rather than taken for today: a void dated
// today can move income into another tax year.
std::string void_date(const Json& body) {
  auto date = body.find("date");
  if (date == body.end() || date->is_null()) return today_iso();
  // Blank text means today, as null does. Other types are refused before date_field, which accepts
  // strings only.
  if (date->is_string() && trimmed(date->get_ref<const std::string&>()).empty()) return today_iso();
  if (!date->is_string()) throw bad_request("Invalid void date " + shown_value(*date) + " — expected YYYY-MM-DD.");
  return date_field(*date, "Invalid void date ");
}

}  // namespace quilby
