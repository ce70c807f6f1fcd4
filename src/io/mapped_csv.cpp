/*
 * Reads a CSV file through a chosen column layout into the common import rows, and supplies the
 * headers and sample rows from which a layout can be chosen. Both paths decode the bytes, detect
 * the separator and take the first non-blank row as the header. The parser then turns the layout's
 * column names into positions before it reads any data, so a layout that does not fit refuses the
 * whole file. After that, a refused date or amount costs only its own row, which is listed with
 * the reason.
 */
#include "io/mapped_csv.h"

#include <algorithm>
#include <optional>

#include "base/refusal.h"
#include "base/text.h"
#include "io/csv_reader.h"
#include "io/csv_values.h"
#include "io/file_text.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// The values index both layout.columns and the positions locate returns, so a changed order
// changes which column each field reads.
enum Field { kDate, kAmount, kAmountIn, kAmountOut, kDescription, kProperty, kCategory, kReference, kMemo };

// Marks a field without a column; 0 cannot, being the position of the first column.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A row without any cells is blank too, as all_of is true for an empty range.
bool blank_row(const std::vector<std::string>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return detail::trim(c).empty(); });
}

std::vector<std::string> trimmed(const std::vector<std::string>& cells) {
  std::vector<std::string> out;
  out.reserve(cells.size());
  for (const auto& c : cells) out.emplace_back(detail::trim(c));
  return out;
}

// "The file has no column named ..." and, so the user can see what went wrong
// (another separator, a header further down), the columns it does have.
[[noreturn]] void refuse_missing_column(const std::string& name, const std::vector<std::string>& headers) {
  std::string have;
  for (const auto& header : headers) {
    if (header.empty()) continue;
    have += (have.empty() ? "" : ", ") + ("\"" + header + "\"");
  }
  throw bad_request("The file has no column named \"" + name + "\". " +
                    (have.empty() ? std::string("It has no header row.") : "Its columns are: " + have + "."));
}

// Column positions of the layout's fields in this header, checked in the
// order the user is told about them.
std::array<std::size_t, CSV_MAP_FIELDS.size()> locate(const ColumnLayout& layout,
                                                     const std::vector<std::string>& headers) {
  std::array<std::size_t, CSV_MAP_FIELDS.size()> at{};
  for (std::size_t f = 0; f < CSV_MAP_FIELDS.size(); ++f) {
    at[f] = kNone;
    const std::string& name = layout.columns[f];
    if (name.empty()) continue;
    // The match is exact, case included, against headers the caller has trimmed. Of two columns
    // with the same name the first is taken.
    const auto it = std::find(headers.begin(), headers.end(), name);
    if (it == headers.end()) refuse_missing_column(name, headers);
    at[f] = static_cast<std::size_t>(it - headers.begin());
  }
  if (at[kDate] == kNone) throw bad_request("Choose the column that holds the date.");
  if (at[kDescription] == kNone) throw bad_request("Choose the column that holds the description or payee.");
  if (at[kAmount] == kNone && at[kAmountIn] == kNone && at[kAmountOut] == kNone)
    throw bad_request("Choose the amount column, or the money-in and money-out columns.");
  return at;
}

// The signed amount of a row, or throws with the reason it has none.
template <class CellOf>
Cents row_amount(const std::array<std::size_t, CSV_MAP_FIELDS.size()>& at, const CellOf& cell, char decimal) {
  // A chosen amount column wins, and the money-in and money-out columns are then ignored. A zero
  // passes here and is refused by the caller.
  if (at[kAmount] != kNone) {
    const auto amount = parse_csv_amount(cell(kAmount), decimal);
    if (!amount) throw bad_request("blank amount");
    return *amount;
  }
  // Blank and zero both leave a side unfilled.
  const Cents money_in = at[kAmountIn] != kNone ? parse_csv_amount(cell(kAmountIn), decimal).value_or(0) : 0;
  const Cents money_out = at[kAmountOut] != kNone ? parse_csv_amount(cell(kAmountOut), decimal).value_or(0) : 0;
  if (money_in != 0 && money_out != 0) throw bad_request("both money-in and money-out are filled");
  if (money_in != 0) return money_in < 0 ? -money_in : money_in;
  // The column decides the sign, not the cell: 12.50 and -12.50 under money-out both give -12.50,
  // and under money-in both give 12.50.
  if (money_out != 0) return money_out < 0 ? money_out : -money_out;
  throw bad_request("no amount");
}

// The plus sign is fixed text, so the amount must already be a magnitude.
std::string possible_deposit_line(const ImportRow& row) {
  return row.date + "  " + row.name + "  +" + money_text(row.amount);
}

// The header row: the first row with a non-blank cell, as banks put blank
// lines above it; false when the text has none.
bool read_header(CsvReader& reader, std::vector<std::string>& cells) {
  // Stops with the header in `cells`, so the reader's next row is the first one below it.
  while (reader.next(cells))
    if (!blank_row(cells)) return true;
  return false;
}

}  // namespace

ImportRows parse_mapped_csv_data(std::string_view bytes, const ColumnLayout& layout) {
  const std::string text = detail::decode_text(bytes);
  CsvReader reader(text, detect_csv_separator(text));
  std::vector<std::string> cells;
  ImportRows out;
  out.source = "mapped";
  if (read_header(reader, cells)) out.headers = trimmed(cells);
  // With no header row this throws whatever the layout says: a named column is not found, and a
  // layout without names lacks its date.
  const auto at = locate(layout, out.headers);

  while (reader.next(cells)) {
    if (blank_row(cells)) continue;
    const int line = static_cast<int>(reader.rows_read());
    const auto cell = [&](std::size_t field) {
      const std::size_t k = at[field];
      // A row shorter than the header reads as blank in the columns it lacks, instead of past its
      // end.
      return k != kNone && k < cells.size() ? std::string(detail::trim(cells[k])) : std::string();
    };
    ImportRow row;
    try {
      row.date = parse_csv_date(cell(kDate), layout.date_format);
      row.amount = row_amount(at, cell, layout.decimal_separator);
      // Must stay ahead of the choice of type below, where a zero would pass as a "Check".
      if (row.amount == 0) throw bad_request("zero amount");
    } catch (const Refusal& reason) {
      out.bad.push_back(BadRow{line, reason.what()});
      continue;
    }
    // The flip comes before the type is taken from the sign. With flip set, 40.00 turns into
    // -40.00, then into a "Check" of 40.00.
    if (layout.flip) row.amount = -row.amount;
    row.type = row.amount > 0 ? "Deposit" : "Check";
    if (row.amount < 0) row.amount = -row.amount;
    row.num = cell(kReference);
    row.name = cell(kDescription);
    row.memo = cell(kMemo);
    row.account = cell(kCategory);
    if (row.account.empty()) row.account = "Uncategorized";
    row.split = layout.bank_label;
    row.property = cell(kProperty);
    row.cleared = false;
    // Finds the word anywhere in the category and in any case, as in "Security Deposit". The row
    // is still imported, and must be listed before it is moved away below.
    if (row.type == "Deposit" && detail::lower_text(cell(kCategory)).find("deposit") != std::string::npos)
      out.possible_deposits.push_back(possible_deposit_line(row));
    out.rows.push_back(std::move(row));
  }
  return out;
}

ImportRows parse_mapped_csv(const std::filesystem::path& file, const ColumnLayout& layout) {
  return parse_mapped_csv_data(detail::read_import_file(file), layout);
}

CsvPreview read_csv_preview_data(std::string_view bytes, std::size_t n) {
  const std::string text = detail::decode_text(bytes);
  CsvReader reader(text, detect_csv_separator(text));
  std::vector<std::string> cells;
  CsvPreview preview;
  if (read_header(reader, cells)) preview.headers = trimmed(cells);
  // The count is tested first, so nothing is read past the n-th sample row. Blank rows do not
  // count, and cells stay untrimmed, unlike the headers.
  while (preview.rows.size() < n && reader.next(cells))
    if (!blank_row(cells)) preview.rows.push_back(cells);
  return preview;
}

CsvPreview read_csv_preview(const std::filesystem::path& file, std::size_t n) {
  return read_csv_preview_data(detail::read_import_file(file), n);
}

// The headers " Date" and "Amount" give "date|amount". Layouts are saved and looked up under this
// text, so a change to its form would leave the saved ones unfound. Column order counts, while
// case and outer spaces do not.
std::string csv_header_key(const std::vector<std::string>& headers) {
  std::string key;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) key += '|';
    key += detail::lower_text(detail::trim(headers[i]));
  }
  return key;
}

}  // namespace quilby
