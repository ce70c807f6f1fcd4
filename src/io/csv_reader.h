// A streaming reader of comma-separated text: double-quote quoting (a doubled
// quote inside quotes is one quote), fields that span lines, any line ending.
// One reader per text; not shared between threads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

class CsvReader {
 public:
  // `text` must outlive the reader.
  explicit CsvReader(std::string_view text) : text_(text) {}

  // Reads the next row into `cells`; false at the end of the text. An empty
  // line gives a row without cells. Refuses (400) a row of more than
  // MAX_CSV_COLUMNS cells and a text of more than MAX_IMPORT_ROWS rows.
  bool next(std::vector<std::string>& cells);

  // Rows read so far: row n of the file is line n.
  std::size_t rows_read() const { return rows_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t rows_ = 0;
};

// Every row of `text`; for small texts and tests.
std::vector<std::vector<std::string>> read_csv_rows(std::string_view text);

}  // namespace quilby
