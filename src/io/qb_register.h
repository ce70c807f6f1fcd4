// QuickBooks register exports, as CSV or as a spreadsheet, read into import
// rows. Pure functions of the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/import_row.h"

namespace quilby {

// Cells by row; a spreadsheet date cell arrives as ISO date text.
using CellTable = std::vector<std::vector<std::string>>;

// The bank side of each cleared, unsplit Check or Deposit, with the counts of
// rows left out by reason.
ImportRows parse_qb_register_rows(const CellTable& table);
ImportRows parse_qb_register_csv(const std::filesystem::path& file);
ImportRows parse_qb_register_csv_data(std::string_view bytes);
// The active sheet of an .xlsx or .xlsm workbook.
ImportRows parse_qb_register_excel(const std::filesystem::path& file);
ImportRows parse_qb_register_excel_data(std::string_view bytes);

// The property a QuickBooks class names: its last colon-separated part.
std::string normalize_qb_class(std::string_view text);

}  // namespace quilby
