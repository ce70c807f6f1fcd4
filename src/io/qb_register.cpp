#include "io/qb_register.h"

#include <array>
#include <optional>

#include "io/account_guess.h"
#include "io/csv_reader.h"
#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/text_tools.h"
#include "io/us_dates.h"
#include "io/xlsx_reader.h"

namespace quilby {
namespace {

enum Column : std::size_t { kType, kDate, kNum, kName, kMemo, kAccount, kClass, kClr, kSplit, kAmount, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kHeaderNames = {
    "Type", "Date", "Num", "Name", "Memo", "Account", "Class", "Clr", "Split", "Amount"};
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

// Where each column stands. Without a header row, the positions of an export
// with every column (every other one blank); a header row moves them, since
// the export leaves Class out when class tracking is off.
struct Columns {
  std::array<std::size_t, kColumnCount> at = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21};

  std::string operator()(const std::vector<std::string>& cells, Column column) const {
    const std::size_t index = at[column];
    return index < cells.size() ? std::string(detail::trim(cells[index])) : std::string();
  }
};

// The columns a header row names; nullopt for any other row. A header names at
// least Type, Date, Account and Amount; the columns it lacks read empty.
std::optional<Columns> header_columns(const std::vector<std::string>& cells) {
  Columns columns;
  columns.at.fill(kAbsent);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const std::string_view text = detail::trim(cells[k]);
    if (text.empty() || text.size() > 7) continue;  // longer than any of the names
    for (std::size_t c = 0; c < kColumnCount; ++c)
      if (columns.at[c] == kAbsent && detail::ascii_iequal(text, kHeaderNames[c])) columns.at[c] = k;
  }
  for (Column needed : {kType, kDate, kAccount, kAmount})
    if (columns.at[needed] == kAbsent) return std::nullopt;
  return columns;
}

// Applies the register rules to one row, in their order.
void take_register_row(const std::vector<std::string>& cells, const Columns& cell, ImportRows& out) {
  const std::string type = cell(cells, kType);
  if (type.empty()) return;  // a heading or total row
  const std::string bank = cell(cells, kAccount);
  const std::string bank_type = guess_acct_type(bank);
  if (type != "Check" && type != "Deposit") {
    if (bank_type == "asset") ++out.skipped_other_type;
    return;
  }
  // The category side of a paired export would count the movement twice.
  if (bank_type != "asset" && bank_type != "liability") return;
  const Cents amount =
      detail::parse_decimal_cents(detail::remove_chars(cell(cells, kAmount), ",\""), true).value_or(0);
  if ((type == "Check" && amount >= 0) || (type == "Deposit" && amount <= 0)) return;
  if (detail::remove_blanks(cell(cells, kClr)).empty()) {
    ++out.skipped_uncleared;
    return;
  }
  const std::string split = cell(cells, kSplit);
  if (split.empty() || split == "-SPLIT-") {
    ++out.skipped_split;
    return;
  }
  ImportRow row;
  row.type = type;
  const std::string date = cell(cells, kDate);
  row.date = detail::parse_us_date(date, true).value_or(date);
  row.num = cell(cells, kNum);
  if (row.num == "0" || row.num == "None") row.num.clear();
  row.name = cell(cells, kName);
  row.memo = cell(cells, kMemo);
  row.account = split;
  row.split = bank;
  row.property = normalize_qb_class(cell(cells, kClass));
  row.amount = amount;
  row.cleared = true;
  out.rows.push_back(std::move(row));
}

// Reads the rows in order; a header row sets the columns of the rows after it.
class RegisterReader {
 public:
  void take(const std::vector<std::string>& cells) {
    if (auto named = header_columns(cells)) {
      columns_ = *named;
      return;
    }
    take_register_row(cells, columns_, out_);
  }
  ImportRows& result() { return out_; }

 private:
  Columns columns_;
  ImportRows out_;
};

}  // namespace

ImportRows parse_qb_register_rows(const CellTable& table) {
  if (table.size() > MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
  RegisterReader reader;
  for (const auto& cells : table) reader.take(cells);
  return std::move(reader.result());
}

ImportRows parse_qb_register_csv_data(std::string_view bytes) {
  const std::string text = detail::decode_text(bytes);
  CsvReader csv(text);
  RegisterReader reader;
  std::vector<std::string> cells;
  while (csv.next(cells)) reader.take(cells);
  return std::move(reader.result());
}

ImportRows parse_qb_register_csv(const std::filesystem::path& file) {
  return parse_qb_register_csv_data(detail::read_import_file(file));
}

ImportRows parse_qb_register_excel_data(std::string_view bytes) {
  return parse_qb_register_rows(read_xlsx_active_sheet_data(bytes));
}

ImportRows parse_qb_register_excel(const std::filesystem::path& file) {
  return parse_qb_register_rows(read_xlsx_active_sheet(file));
}

std::string normalize_qb_class(std::string_view text) {
  const std::string_view trimmed = detail::trim(text);
  const std::size_t colon = trimmed.rfind(':');
  return std::string(colon == std::string_view::npos ? trimmed : detail::trim(trimmed.substr(colon + 1)));
}

}  // namespace quilby
