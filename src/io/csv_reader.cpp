#include "io/csv_reader.h"

#include <array>

#include "base/refusal.h"
#include "io/file_text.h"
#include "io/import_row.h"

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
    if (c == separator_) {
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
    const std::size_t stop = text_.find_first_of(std::string_view(stops_, 3), i + 1);
    const std::size_t end = stop == std::string_view::npos ? n : stop;
    cell->append(text_.substr(i, end - i));
    at_start = false;
    i = end;
  }
  pos_ = n;  // an open quote at the end closes there
  return true;
}

namespace {

constexpr std::string_view kSeparators = ",;\t|";
constexpr std::size_t kSampleLines = 6;  // the header and the rows that confirm it

// Separators outside quotes on each of the first non-blank lines.
std::vector<std::array<std::size_t, kSeparators.size()>> separator_counts(std::string_view text) {
  std::vector<std::array<std::size_t, kSeparators.size()>> lines;
  std::array<std::size_t, kSeparators.size()> counts{};
  bool quoted = false;
  bool blank = true;
  for (std::size_t i = 0; i <= text.size() && lines.size() < kSampleLines; ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') {
      if (!blank) lines.push_back(counts);
      counts = {};
      blank = true;
      continue;
    }
    // A line of separators alone is as blank as an empty one.
    if (const std::size_t k = kSeparators.find(c); k != std::string_view::npos) {
      ++counts[k];
    } else if (c != ' ') {
      blank = false;
    }
  }
  return lines;
}

}  // namespace

char detect_csv_separator(std::string_view text) {
  const auto lines = separator_counts(text);
  char best = ',';
  std::size_t best_agree = 0, best_cells = 0;
  for (std::size_t k = 0; !lines.empty() && k < kSeparators.size(); ++k) {
    const std::size_t in_header = lines[0][k];
    if (in_header == 0) continue;
    std::size_t agree = 0;
    for (std::size_t l = 1; l < lines.size(); ++l) agree += lines[l][k] == in_header;
    if (agree > best_agree || (agree == best_agree && in_header > best_cells)) {
      best = kSeparators[k];
      best_agree = agree;
      best_cells = in_header;
    }
  }
  return best;
}

std::vector<std::vector<std::string>> read_csv_rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  CsvReader reader(text);
  std::vector<std::string> cells;
  while (reader.next(cells)) rows.push_back(cells);
  return rows;
}

}  // namespace quilby
