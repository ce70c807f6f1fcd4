/*
 * Turns the lines of a request body into bounded cent amounts, and moves lines between memory and
 * a document's line table. read_draft_body drives the reading: header first, then each line's
 * account, its money through the caller's reader, and its texts, and last the bounded total. A
 * priced line needs its quantity and rate set before price_document_line multiplies them in
 * integer arithmetic. Writing replaces the whole set and numbers it by position, and both queries
 * sort by that number, so the order of the lines survives storage.
 */
#include "documents/document_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

using Wide = __int128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [+-] (digits [. digits] | . digits) [e [+-] digits]: what a person types as a number.
bool is_decimal_text(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i) ++digits;
  }
  // At least one digit must stand before the exponent: "5." and ".5" pass, "." and "+" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Whatever is left over refuses the text, so "12abc", "inf" and "0x10" all fail here.
  return i == s.size();
}

std::string line_prefix(int n) { return "Line " + std::to_string(n) + " "; }

}  // namespace

std::optional<Cents> line_amount_cents(double qty, Cents rate_cents) {
  if (!std::isfinite(qty)) return std::nullopt;
  // The shortest text that reads back as qty: digits × 10^exponent exactly.
  char buffer[64];
  // Scientific form gives one layout to parse for every size of number: 2.5 becomes "2.5e+00" and
  // 1234.5 becomes "1.2345e+03".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, qty, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const auto e_at = text.find('e');
  Wide digits = 0;
  int fraction = 0;
  bool negative = false;
  bool after_point = false;
  // Gathers the digits as one integer and counts those after the point: "1.2345" gives 12345 with
  // fraction 4.
  for (char c : text.substr(0, e_at)) {
    if (c == '-') negative = true;
    if (c == '.') after_point = true;
    if (!is_digit(c)) continue;
    digits = digits * 10 + (c - '0');
    if (after_point) ++fraction;
  }
  int exponent = 0;
  // from_chars does not accept a leading plus, so the sign of "e+03" is stepped over. For 1234.5
  // the exponent 3 less 4 fraction digits leaves -1, that is 12345 × 10^-1.
  std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  exponent -= fraction;

  // At most 17 significant digits times a rate below 2^63 stays below 10^37.
  Wide product = digits * static_cast<Wide>(rate_cents < 0 ? -rate_cents : rate_cents);
  // Two negatives cancel and a zero product passes whatever its signs; only a product that would
  // be below zero is turned away.
  if (negative != (rate_cents < 0) && product != 0) return std::nullopt;  // amounts are never negative
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) {
      // Testing before each multiplication keeps the product far inside 128 bits even for a
      // quantity like 1e300; the last step is tested after the branches.
      if (product > MAX_DOCUMENT_CENTS) return std::nullopt;
      product *= 10;
    }
  } else if (exponent < -38) {
    product = 0;  // below half a cent
  } else {
    Wide scale = 1;
    for (int i = 0; i < -exponent; ++i) scale *= 10;
    // Example: 2.5 × 333 cents is 25 × 333 = 8325 with scale 10, and (8325 + 5) / 10 gives 833 for
    // the exact 832.5.
    product = (product + scale / 2) / scale;  // half up
  }
  if (product > MAX_DOCUMENT_CENTS) return std::nullopt;
  return static_cast<Cents>(product);
}

double line_quantity(const Json* value, int n) {
  if (value == nullptr) return 1;
  if (value->is_number()) {
    const double qty = value->get<double>();
    if (qty < 0) throw bad_request(line_prefix(n) + "quantity must not be negative.");
    // A numeric zero becomes 1 here, while the text path below keeps a typed "0" as zero.
    return qty == 0 ? 1 : qty;
  }
  if (!value->is_string()) throw bad_request(line_prefix(n) + "quantity must be a number.");
  const std::string text_trimmed = trimmed(value->get_ref<const std::string&>());
  std::string_view text = text_trimmed;
  if (text.empty()) return 1;
  if (!is_decimal_text(text)) throw bad_request(line_prefix(n) + "has an invalid quantity " + shown_value(*value) + ".");
  // is_decimal_text allows a leading plus but from_chars does not, so it has to go before the
  // conversion.
  if (text.front() == '+') text.remove_prefix(1);
  double qty = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), qty);
  // A text can have the right form and still not fit a double, as "1e999" does.
  if (read.ec != std::errc() || !std::isfinite(qty)) {
    throw bad_request(line_prefix(n) + "has an invalid quantity " + shown_value(*value) + ".");
  }
  if (qty < 0) throw bad_request(line_prefix(n) + "quantity must not be negative.");
  // "-0" is not below zero and so gets past the check above; it compares equal to 0 and leaves as
  // plain 0.0.
  return qty == 0 ? 0.0 : qty;  // no negative zero
}

void write_document_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id,
                          const std::vector<DocumentLine>& lines) {
  // The old rows go first, so an empty list leaves the document without lines. The caller's
  // transaction keeps the delete and the inserts together.
  SQLite::Statement remove(db, std::string("DELETE FROM ") + table.table + " WHERE " + table.owner_column + " = ?");
  remove.bind(1, document_id);
  remove.exec();
  // The column order must match the bind positions below. The two priced columns come last so that
  // both kinds of table share positions 1 to 6.
  const std::string columns = std::string(table.owner_column) + ", description, amount_cents, " +
                              table.account_column + ", segment, sort_order" +
                              (table.priced ? ", qty, rate_cents" : "");
  SQLite::Statement insert(db, std::string("INSERT INTO ") + table.table + " (" + columns + ") VALUES (?, ?, ?, ?, ?, ?" +
                                   (table.priced ? ", ?, ?" : "") + ")");
  int sort_order = 0;
  for (const DocumentLine& line : lines) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    insert.reset();
    insert.bind(1, document_id);
    insert.bind(2, line.description);
    insert.bind(3, line.amount_cents);
    insert.bind(4, line.account_id);
    insert.bind(5, line.segment);
    insert.bind(6, sort_order++);
    if (table.priced) {
      insert.bind(7, line.qty);
      insert.bind(8, line.rate_cents);
    }
    insert.exec();
  }
}

std::optional<Cents> lines_total(const std::vector<DocumentLine>& lines) {
  Cents total = 0;
  for (const DocumentLine& line : lines) {
    total += line.amount_cents;  // each line is at most MAX_DOCUMENT_CENTS
    // Checking inside the loop keeps the running sum within twice the bound, however many lines
    // there are. No lines give a total of 0.
    if (total > MAX_DOCUMENT_CENTS) return std::nullopt;
  }
  return total;
}

std::vector<AccountAmount> amounts_by_account(SQLite::Database& db, const LineTable& table,
                                              std::int64_t document_id) {
  // COALESCE puts lines with a NULL segment and lines with an empty one in the same group.
  SQLite::Statement query(db, std::string("SELECT ") + table.account_column + ", amount_cents, COALESCE(segment, '') FROM " +
                                  table.table + " WHERE " + table.owner_column + " = ? ORDER BY sort_order, id");
  query.bind(1, document_id);
  std::vector<AccountAmount> groups;
  while (query.executeStep()) {
    const std::int64_t account = query.getColumn(0).getInt64();
    const Cents amount = query.getColumn(1).getInt64();
    std::string segment = query.getColumn(2).getString();
    // A linear search over a vector keeps the groups in order of first occurrence. Amounts 500,
    // 300 and 200 on accounts 10, 20 and 10, without segments, give 10: 700, then 20: 300.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const AccountAmount& g) { return g.account_id == account && g.segment == segment; });
    if (group == groups.end()) {
      groups.push_back({account, amount, std::move(segment)});
    } else {
      group->amount += amount;
    }
  }
  return groups;
}

Cents line_rate_cents(const Json& body_line, const std::string& prefix, bool show_value) {
  auto it = body_line.find("rate");
  // Only a missing key means 0; a rate that is present, even as null, has to get through to_cents.
  if (it == body_line.end()) return 0;
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const Refusal&) {
    // The refusal from to_cents is replaced by one that names the line.
    throw bad_request(prefix + " has an invalid rate" + (show_value ? " " + shown_value(*it) : std::string()) + ".");
  }
  if (cents < 0) throw bad_request(prefix + " rate must not be negative.");
  return cents;
}

void price_document_line(DocumentLine& line, const std::string& prefix) {
  // line_quantity and line_rate_cents refuse negative values themselves, so a line filled by them
  // does not meet the sign check in line_amount_cents.
  const auto amount = line_amount_cents(line.qty, line.rate_cents);
  if (!amount) throw bad_request(prefix + " amount is too large.");
  line.amount_cents = *amount;
}

std::vector<DocumentLine> stored_document_lines(SQLite::Database& db, const LineTable& table,
                                                std::int64_t document_id) {
  // Names come from the fixed line tables only; the id is bound.
  SQLite::Statement query(db, std::string("SELECT description, amount_cents, ") + table.account_column +
                                  ", segment FROM " + table.table + " WHERE " + table.owner_column +
                                  " = ? ORDER BY sort_order, id");
  query.bind(1, document_id);
  std::vector<DocumentLine> lines;
  while (query.executeStep()) {
    // An unpriced table has no qty or rate_cents column, so the query leaves them out for every
    // kind.
    lines.push_back({.description = column_text(query.getColumn(0)),
                     .amount_cents = query.getColumn(1).getInt64(),
                     .account_id = query.getColumn(2).getInt64(),
                     .segment = column_text(query.getColumn(3))});
  }
  return lines;
}

// The line number is unnamed because the prefix already carries it; the parameter stays to fit
// LineAmountReader.
void plain_line_money(const Json& body_line, int, const std::string& prefix, DocumentLine& line) {
  auto it = body_line.find("amount");
  if (it == body_line.end()) return;
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const Refusal&) {
    throw bad_request(prefix + " has an invalid amount.");
  }
  if (cents < 0) throw bad_request(prefix + " amount must not be negative.");
  // lines_total relies on this bound for each line it adds.
  if (cents > MAX_DOCUMENT_CENTS) throw bad_request(prefix + " has an invalid amount.");
  line.amount_cents = cents;
}

DraftInput read_draft_body(const Json& body, const DocumentWords& words, const LineAmountReader& amount,
                           const std::string& too_large, const char* number_key) {
  DraftInput input;
  // The header comes before the lines, so a fault in it is reported ahead of a fault in a line.
  input.header = read_document_header(body, words);
  const Json& lines = body.at("lines");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& body_line = lines[i];
    const int n = static_cast<int>(i + 1);
    DocumentLine line;
    line.account_id = read_line_account(body_line, i + 1, words);
    // The reader has to leave amount_cents set, since the total below sums that field alone.
    amount(body_line, n, "Line " + std::to_string(n), line);
    line.description = document_text(body_line, "description");
    line.segment = document_text(body_line, "segment");
    input.lines.push_back(std::move(line));
  }
  const auto total = lines_total(input.lines);
  if (!total) throw bad_request(too_large);
  input.total = *total;
  input.number = document_text(body, number_key);
  return input;
}

}  // namespace quilby
