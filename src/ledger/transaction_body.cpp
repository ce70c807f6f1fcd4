/*
 * Turns a transaction's JSON body into an EntryInput or throws the first refusal met.
 * read_entry_body checks the date, the description and then the lines, each through read_line and
 * amount_field, before the remaining texts. Only when all fields are read are empty lines dropped
 * and the rest checked as a whole, so a bad field is reported ahead of an unbalanced entry.
 */
#include "ledger/transaction_body.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"

namespace quilby {

namespace {

// Whole numbers may come as integers, integral numbers or texts of digits.
std::optional<std::int64_t> whole_number(const Json& value) {
  if (value.is_number_integer()) {
    // A larger unsigned value would wrap to a negative number when read as int64.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Up to 9.0e15 a double still holds every whole number exactly, and the cast below stays in
    // range. So 12.0 gives 12, and 12.5 is refused.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_string()) {
    const std::string text_trimmed = trimmed(value.get_ref<const std::string&>());
    std::string_view text = text_trimmed;
    // from_chars accepts no leading plus, so " +42 " is trimmed and stripped to 42. Comparing end
    // with the text's end refuses "42x".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
  }
  return std::nullopt;
}

Cents amount_field(const Json& line, const std::string& key) {
  auto it = line.find(key);
  if (it == line.end() || it->is_null()) return 0;
  if (it->is_boolean() || !(it->is_number() || it->is_string())) throw bad_request("Line " + key + " must be a number.");
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const AmountTooLarge&) {
    throw;
  } catch (const Refusal&) {
    throw bad_request("Invalid " + key + " amount: " + shown_value(*it) + ".");
  }
  if (cents < 0) {
    std::string capitalised = key;
    // Works only for keys that begin with a lower-case ASCII letter, as "debit" and "credit" do:
    // -5 gives "Debit amounts must not be negative (got -5)."
    capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    throw bad_request(capitalised + " amounts must not be negative (got " + shown_value(*it) + ").");
  }
  return cents;
}

PostingLine read_line(const Json& line) {
  // The contains test must precede the [] access, which on a const object requires the key to
  // exist.
  if (!line.is_object() || !line.contains("account_id") || line["account_id"].is_null()) {
    throw bad_request("Each line needs an account_id.");
  }
  const std::optional<std::int64_t> account = whole_number(line["account_id"]);
  if (!account) throw bad_request("Invalid account_id " + shown_value(line["account_id"]) + ".");
  PostingLine result;
  result.account_id = *account;
  result.debit = amount_field(line, "debit");
  result.credit = amount_field(line, "credit");
  if (result.debit > 0 && result.credit > 0) throw bad_request("A line cannot have both a debit and a credit.");
  result.memo = text_field(line, "memo", "A line memo must be text.");
  // An absent segment key leaves the line's default in place, whereas an empty text is stored as
  // given.
  if (line.contains("segment")) result.segment = trimmed(text_field(line, "segment", "A line segment must be text."));
  return result;
}

}  // namespace

std::string shown_value(const Json& value) {
  if (value.is_string()) return "'" + value.get<std::string>() + "'";
  // Invalid UTF-8 inside a value is replaced, since dump would otherwise throw while a refusal is
  // being worded.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

EntryInput read_entry_body(const Json& body) {
  if (!body.is_object()) throw bad_request("Invalid request body (expected a JSON object).");
  EntryInput input;

  auto date = body.find("date");
  if (date == body.end() || !date->is_string() || date->get_ref<const std::string&>().empty()) {
    throw bad_request("A transaction date is required.");
  }
  const std::string& received = date->get_ref<const std::string&>();
  const std::optional<std::string> canonical = parse_iso_date(trimmed(received));
  if (!canonical) throw bad_request("Invalid date '" + received + "' — expected YYYY-MM-DD.");
  input.date = *canonical;

  auto description = body.find("description");
  // An empty description passes: the key only has to be there and hold text.
  if (description == body.end() || !description->is_string()) throw bad_request("A description is required.");
  input.description = description->get<std::string>();

  auto lines = body.find("lines");
  // Absent lines go on as an empty list to check_entry_lines, but null is refused here.
  if (lines != body.end() && !lines->is_array()) throw bad_request("Lines must be a list.");
  if (lines != body.end()) {
    for (const Json& line : *lines) input.lines.push_back(read_line(line));
  }

  input.reference = text_field(body, "reference", "A reference must be text.");
  input.notes = text_field(body, "notes", "Notes must be text.");
  input.property_tag = text_field(body, "property_tag", "A property_tag must be text.");
  // Key presence is kept apart from the value, so a change that clears the batch can be told from
  // one that does not mention it.
  input.batch_id_given = body.contains("batch_id");
  const std::string batch = text_field(body, "batch_id", "A batch_id must be text.");
  if (!batch.empty()) input.batch_id = batch;

  // Dropping comes before checking, so that blank rows do not count as lines of the entry.
  input.lines = without_empty_lines(std::move(input.lines));
  check_entry_lines(input.lines);
  return input;
}

}  // namespace quilby
