#include "io/qb_register.h"

#include "io/account_guess.h"
#include "io/csv_reader.h"
#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/text_tools.h"
#include "io/us_dates.h"
#include "io/xlsx_reader.h"

namespace quilby {
namespace {

// Column positions of a register export; the columns between are blank.
enum Column : std::size_t {
  kType = 3, kDate = 5, kNum = 7, kName = 9, kMemo = 11,
  kAccount = 13, kClass = 15, kClr = 17, kSplit = 19, kAmount = 21,
};

std::string cell(const std::vector<std::string>& cells, std::size_t index) {
  return index < cells.size() ? std::string(detail::trim(cells[index])) : std::string();
}

// Applies the register rules to one row, in their order.
void take_register_row(const std::vector<std::string>& cells, ImportRows& out) {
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

}  // namespace

ImportRows parse_qb_register_rows(const CellTable& table) {
  if (table.size() > MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
  ImportRows out;
  for (const auto& cells : table) take_register_row(cells, out);
  return out;
}

ImportRows parse_qb_register_csv_data(std::string_view bytes) {
  const std::string text = detail::decode_text(bytes);
  CsvReader reader(text);
  ImportRows out;
  std::vector<std::string> cells;
  while (reader.next(cells)) take_register_row(cells, out);
  return out;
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
