// Reads the computed cell values of a workbook's active sheet (.xlsx, .xlsm)
// as text: shared and inline strings, numbers as stored, and cells formatted
// as dates as ISO date text. Pure functions of the file; safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

// Rows in sheet order, each padded with empty cells up to its last filled
// column; rows without any cell element are left out. Columns past
// XLSX_KEPT_COLUMNS that hold a value anywhere follow on from there, the empty
// ones between them left out, so the table grows with the cells, not the width. Refuses (400) a file
// that is not a workbook, is damaged, or would unpack beyond a sane bound.
std::vector<std::vector<std::string>> read_xlsx_active_sheet(const std::filesystem::path& file);
std::vector<std::vector<std::string>> read_xlsx_active_sheet_data(std::string_view bytes);

// Bounds on what one workbook may unpack to.
inline constexpr std::size_t MAX_XLSX_PART_BYTES = 64u << 20;
inline constexpr std::size_t MAX_XLSX_TOTAL_BYTES = 128u << 20;
inline constexpr std::size_t MAX_XLSX_CELLS = 8'000'000;
inline constexpr std::size_t XLSX_KEPT_COLUMNS = 64;

}  // namespace quilby
