/*
 * Reads a QIF file in two passes: the first gathers its lines into records, the second turns
 * records into import rows. Header lines starting with '!' choose how the lines after them are
 * read, and '^' closes a record. The gap between the passes is needed because the order of day and
 * month is worked out from the dates of all records before one of them is converted. A record with
 * splits gives rows from its splits, otherwise from its own total, and both ways end in the same
 * row builder.
 */
#include "io/qif_parser.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/date_text.h"
#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/qb_register.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// The apostrophe splits dates such as "3/15'24" into 3, 15 and 24.
constexpr std::string_view kDateSeparators = "/.-'";

struct Split {
  std::string category, memo, amount;
};

// The record codes the import uses; the others (address lines and such) are dropped.
constexpr std::string_view kCodes = "DTUPMNCL";

struct Record {
  std::array<std::string, kCodes.size()> field;  // a repeated code keeps its last value
  std::vector<Split> splits;
  std::string account;

  void set(char code, const std::string& value) {
    const std::size_t k = kCodes.find(code);
    if (k != std::string_view::npos) field[k] = value;
  }
  // The code must be one of kCodes, as the position found is used directly as an index; set, by
  // contrast, drops unknown codes.
  const std::string& get(char code) const { return field[kCodes.find(code)]; }
};

enum class Section { kIgnored, kAccount, kCash, kInvestment };

// Expects the header already in lower case and matches only its beginning. An unlisted header,
// such as that of a category list, makes the lines below it ignored.
Section section_of(const std::string& header) {
  if (header.starts_with("!account")) return Section::kAccount;
  if (header.starts_with("!type:invst")) return Section::kInvestment;
  for (std::string_view cash : {"!type:bank", "!type:ccard", "!type:cash", "!type:oth a", "!type:oth l"})
    if (header.starts_with(cash)) return Section::kCash;
  return Section::kIgnored;
}

struct Parsed {
  std::vector<Record> records;
  bool had_investment = false;
  bool had_cash = false;
};

Parsed read_records(std::string_view text) {
  Parsed parsed;
  Section section = Section::kIgnored;
  Record record;
  // Stays set across sections, so a record read under "!Account" names the account of the
  // transactions that follow, until another replaces it.
  std::string account;
  std::size_t stored = 0;  // records and splits, bounded like rows
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = detail::trim(text.substr(pos, stop - pos));
    pos = stop + 1;
    if (line.empty()) continue;
    if (line[0] == '!') {
      section = section_of(detail::lower_text(line));
      parsed.had_investment = parsed.had_investment || section == Section::kInvestment;
      parsed.had_cash = parsed.had_cash || section == Section::kCash;
      record = Record{};
      continue;
    }
    const char code = line[0];
    const std::string value(detail::trim(line.substr(1)));
    if (code == '^') {
      if (section == Section::kAccount) {
        account = record.get('N');
      } else if (section == Section::kCash) {
        if (++stored > MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
        record.account = account;
        parsed.records.push_back(std::move(record));
      }
      // Also puts the record back in a known state after the move above.
      record = Record{};
      continue;
    }
    if (section == Section::kAccount) {
      if (code == 'N') record.set('N', value);
    } else if (section == Section::kCash) {
      if (code == 'S') {
        // Splits count toward the limit because each can become a row.
        if (++stored > MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
        record.splits.push_back(Split{value, "", ""});
      } else if ((code == 'E' || code == '$') && !record.splits.empty()) {
        (code == 'E' ? record.splits.back().memo : record.splits.back().amount) = value;
      } else {
        record.set(code, value);
      }
    }
  }
  return parsed;
}

std::vector<std::string_view> date_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::string_view part : detail::split_any(text, kDateSeparators)) {
    const std::string_view trimmed = detail::trim(part);
    if (!trimmed.empty()) parts.push_back(trimmed);
  }
  return parts;
}

struct Order {
  bool day_first = false;
  bool ambiguous = false;
};

// A part above 12 can only be the day. One "25/03/2024" makes the file day first, one "03/25/2024"
// month first; if neither or both occur, the order falls back to month first and is flagged as
// ambiguous. Dates that start with a four-digit year say nothing about it and are skipped.
Order detect_order(const std::vector<Record>& records) {
  bool first_over = false;
  bool second_over = false;
  for (const Record& record : records) {
    const auto parts = date_parts(record.get('D'));
    if (parts.size() < 3 || parts[0].size() == 4) continue;
    const auto a = detail::small_number(parts[0]);
    const auto b = detail::small_number(parts[1]);
    first_over = first_over || (a && *a > 12);
    second_over = second_over || (b && *b > 12);
  }
  if (first_over && !second_over) return {true, false};
  if (second_over && !first_over) return {false, false};
  return {false, true};
}

// A text without three numeric parts is returned as it came, so the row is kept. With day first,
// "25/03/2024" gives 2024-03-25; a four-digit first part means year, month, day whatever the
// file's order.
std::string read_date(const std::string& text, bool day_first) {
  const auto parts = date_parts(text);
  if (parts.size() < 3) return text;
  const auto p0 = detail::small_number(parts[0]);
  const auto p1 = detail::small_number(parts[1]);
  const auto p2 = detail::small_number(parts[2]);
  if (!p0 || !p1 || !p2) return text;
  std::optional<std::string> iso;
  if (parts[0].size() == 4) {
    iso = detail::iso_date(*p0, *p1, *p2);
  } else {
    const long long year = *p2 < 100 ? detail::pivot_year(*p2) : *p2;
    iso = day_first ? detail::iso_date(year, *p1, *p0) : detail::iso_date(year, *p0, *p1);
  }
  return iso.value_or(text);
}

// Parentheses mean a negative amount: "($1,234.50)" is cleaned to "(1234.50)" and gives -1234.50.
// Unreadable text counts as 0, which emit leaves out.
Cents read_amount(std::string_view text) {
  std::string cleaned = detail::remove_chars(detail::remove_blanks(text), ",$");
  bool negative = false;
  if (cleaned.size() >= 2 && cleaned.front() == '(' && cleaned.back() == ')') {
    negative = true;
    cleaned = cleaned.substr(1, cleaned.size() - 2);
  }
  const Cents cents = detail::parse_decimal_cents(cleaned, true).value_or(0);
  return negative ? -cents : cents;
}

struct Category {
  std::string account;
  std::string property;
};

// "Bills:Cell Phone/Rental A" is the category Bills:Cell Phone with the class
// Rental A, which becomes the property as a register's class does; a transfer
// "[Savings/Joint]/Rental A" keeps the slash inside its brackets.
Category category_of(std::string_view text) {
  std::string_view category = detail::trim(text);
  const std::size_t close = category.starts_with('[') ? category.find(']') : 0;
  const std::size_t slash = category.find('/', close == std::string_view::npos ? 0 : close);
  Category out;
  if (slash != std::string_view::npos) {
    out.property = normalize_qb_class(category.substr(slash + 1));
    category = detail::trim(category.substr(0, slash));
  }
  if (category.size() >= 2 && category.front() == '[' && category.back() == ']')
    category = detail::trim(category.substr(1, category.size() - 2));
  out.account = category.empty() ? "Uncategorized" : std::string(category);
  return out;
}

// Builds one row from a whole record or from one of its splits; number, name, account and cleared
// mark come from the record either way. The amount's sign moves into the type.
void emit(const Record& record, Cents amount, const std::string& memo, const std::string& category,
          const std::string& date, ImportRows& out) {
  if (amount == 0) return;
  ImportRow row;
  row.type = amount > 0 ? "Deposit" : "Check";
  row.date = date;
  row.num = record.get('N');
  if (detail::lower_text(row.num) == "0") row.num.clear();
  row.name = record.get('P').empty() ? record.get('M') : record.get('P');
  row.memo = memo;
  Category read = category_of(category);
  row.account = std::move(read.account);
  row.property = std::move(read.property);
  row.split = record.account.empty() ? "QIF Bank Account" : record.account;
  row.amount = amount < 0 ? -amount : amount;
  row.cleared = !record.get('C').empty();
  out.rows.push_back(std::move(row));
}

}  // namespace

ImportRows parse_qif_data(std::string_view bytes, std::string_view date_order) {
  const std::string text = detail::decode_text(bytes);
  const Parsed parsed = read_records(text);

  Order order;
  // A given order settles the matter and is never reported as ambiguous; any other value leaves it
  // to the file's dates.
  if (date_order == "mdy" || date_order == "dmy") {
    order.day_first = date_order == "dmy";
  } else {
    order = detect_order(parsed.records);
  }

  ImportRows out;
  out.source = "qif";
  out.date_format = order.day_first ? "dmy" : "mdy";
  out.date_ambiguous = order.ambiguous;
  for (const Record& record : parsed.records) {
    const std::string date = read_date(record.get('D'), order.day_first);
    if (record.splits.empty()) {
      const std::string& total = record.get('T').empty() ? record.get('U') : record.get('T');
      emit(record, read_amount(total), record.get('M'), record.get('L'), date, out);
      continue;
    }
    // The splits replace the record's total: a T of -100.00 with splits of -60.00 and -40.00 gives
    // two Check rows, 60.00 and 40.00.
    for (const Split& split : record.splits)
      emit(record, read_amount(split.amount), split.memo.empty() ? record.get('M') : split.memo,
           split.category, date, out);
  }
  // Refused only when no row came out and no cash section was seen, so a file that mixes both
  // kinds still yields its cash rows.
  if (out.rows.empty() && parsed.had_investment && !parsed.had_cash)
    throw bad_request(
        "This looks like an investment QIF (!Type:Invst), which is not supported. Only bank, "
        "credit-card, and cash account types can be imported.");
  return out;
}

ImportRows parse_qif(const std::filesystem::path& file, std::string_view date_order) {
  return parse_qif_data(detail::read_import_file(file), date_order);
}

}  // namespace quilby
