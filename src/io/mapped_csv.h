// Any CSV read through a column layout, the preview shown while the user
// chooses one, and the key a saved layout is found by. Pure functions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/column_layout.h"
#include "io/import_row.h"

namespace quilby {

// Rows with `bad`, `possible_deposits`, `source` 'mapped' and `headers`.
// The cells may be separated by commas, semicolons, tabs or bars (found from
// the header and the first rows); blank lines above the header are passed
// over, and line numbers stay those of the file. Refuses (400) a layout that
// misses the date, description or amount columns, or names a column the file
// lacks: 'The file has no column named "Sum". Its columns are: "Date", "Payee".'
// (or '... It has no header row.' for an empty file).
ImportRows parse_mapped_csv(const std::filesystem::path& file, const ColumnLayout& layout);
ImportRows parse_mapped_csv_data(std::string_view bytes, const ColumnLayout& layout);

// Read as parse_mapped_csv reads the file: the same separator and header row.
struct CsvPreview {
  std::vector<std::string> headers;             // trimmed; empty for an empty file
  std::vector<std::vector<std::string>> rows;   // the first n rows with a non-blank cell
};

CsvPreview read_csv_preview(const std::filesystem::path& file, std::size_t n = 8);
CsvPreview read_csv_preview_data(std::string_view bytes, std::size_t n = 8);

// Header cells trimmed, lower-cased and joined with "|".
std::string csv_header_key(const std::vector<std::string>& headers);

}  // namespace quilby
