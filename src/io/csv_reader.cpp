#include "io/csv_reader.h"

#include "io/file_text.h"
#include "io/import_row.h"
#include "shell/refusal.h"

namespace quilby {

bool CsvReader::next(std::vector<std::string>& cells) {
  cells.clear();
  if (pos_ >= text_.size()) return false;
  if (++rows_ > MAX_IMPORT_ROWS) detail::refuse_too_many_rows();

  const std::size_t n = text_.size();
  const auto end_line = [&](std::size_t i) {
    // A carriage return followed by a line feed is one line end.
    pos_ = (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? i + 2 : i + 1;
  };
  const auto new_cell = [&]() -> std::string& {
    if (cells.size() >= MAX_CSV_COLUMNS)
      throw bad_request("A row of the file has more than 4,096 columns.");
    return cells.emplace_back();
  };

  std::size_t i = pos_;
  if (text_[i] == '\n' || text_[i] == '\r') {
    end_line(i);
    return true;
  }
  std::string* cell = &new_cell();
  bool quoted = false;
  bool at_start = true;  // nothing read yet in this cell
  while (i < n) {
    const char c = text_[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < n && text_[i + 1] == '"') {
          *cell += '"';
          i += 2;
        } else {
          quoted = false;
          ++i;
        }
        continue;
      }
      // Copy the run up to the next quote at once.
      const std::size_t q = text_.find('"', i);
      const std::size_t stop = q == std::string_view::npos ? n : q;
      cell->append(text_.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == ',') {
      cell = &new_cell();
      at_start = true;
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') {
      end_line(i);
      return true;
    }
    if (c == '"' && at_start) {
      quoted = true;
      at_start = false;
      ++i;
      continue;
    }
    // Text after a closing quote, or a quote inside unquoted text, is kept as it stands.
    const std::size_t stop = text_.find_first_of(",\r\n", i + 1);
    const std::size_t end = stop == std::string_view::npos ? n : stop;
    cell->append(text_.substr(i, end - i));
    at_start = false;
    i = end;
  }
  pos_ = n;  // an open quote at the end closes there
  return true;
}

std::vector<std::vector<std::string>> read_csv_rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  CsvReader reader(text);
  std::vector<std::string> cells;
  while (reader.next(cells)) rows.push_back(cells);
  return rows;
}

}  // namespace quilby
