// A streaming reader of comma-separated text (or semicolon- or tab-separated,
// as many banks write it): double-quote quoting (a doubled quote inside quotes
// is one quote), fields that span lines, any line ending. One reader per text;
// not shared between threads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

class CsvReader {
 public:
  // `text` must outlive the reader.
  explicit CsvReader(std::string_view text, char separator = ',')
      : text_(text), separator_(separator), stops_{separator, '\r', '\n'} {}

  // Reads the next row into `cells`; false at the end of the text. An empty
  // line gives a row without cells. Refuses (400) a row of more than
  // MAX_CSV_COLUMNS cells and a text of more than MAX_IMPORT_ROWS rows.
  bool next(std::vector<std::string>& cells);

  // Rows read so far: row n of the file is line n.
  std::size_t rows_read() const { return rows_; }

 private:
  std::string_view text_;
  char separator_;
  char stops_[3];  // what ends an unquoted run: the separator and the line ends
  std::size_t pos_ = 0;
  std::size_t rows_ = 0;
};

// The cell separator of a text: ',', ';', '\t' or '|', the one that splits the
// header (the first non-blank line) and agrees most with the rows after it;
// ',' when none splits the header.
char detect_csv_separator(std::string_view text);

// Every row of `text`; for small texts and tests.
std::vector<std::vector<std::string>> read_csv_rows(std::string_view text);

}  // namespace quilby
