/*
 * Guesses a CSV's decimal mark and date form by trying the real value parsers on the preview's
 * cells and counting what they accept. The decimal mark is voted on by the cells of all columns
 * together; the date form comes from a single column, chosen by how many of its values read as
 * dates. A parser's refusal counts as a "no" and goes no further.
 */
#include "io/csv_proposals.h"

#include <algorithm>
#include <optional>

#include "base/refusal.h"
#include "io/column_layout.h"
#include "io/csv_values.h"
#include "io/decimal_text.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// Dates and amounts are short and hold a digit; anything else is passed over
// before the parsers, whose refusals cost more than this look.
bool may_be_value(std::string_view value) {
  return value.size() <= 40 && value.find_first_of("0123456789") != std::string_view::npos;
}

bool reads_as_amount(const std::string& value, char decimal) {
  if (!may_be_value(value)) return false;
  try {
    return parse_csv_amount(value, decimal).has_value();
  } catch (const Refusal&) {
    return false;
  }
}

bool reads_as_date(const std::string& value, std::string_view format) {
  if (!may_be_value(value)) return false;
  try {
    parse_csv_date(value, format);
    return true;
  } catch (const Refusal&) {
    return false;
  }
}

// The values come back trimmed, and blanks do not count against a date form.
std::vector<std::string> non_blank(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const auto& v : values)
    if (!detail::trim(v).empty()) out.emplace_back(detail::trim(v));
  return out;
}

// The forms reading every value, by position in CSV_DATE_FORMATS; and the one reading the most.
struct DateFit {
  std::array<bool, CSV_DATE_FORMATS.size()> all{};
  std::size_t best = 0;
  std::size_t best_count = 0;
  bool any = false;
};

// The strict comparison lets the earlier form win a tie: if mdy and dmy both read five values,
// best stays mdy.
DateFit fit_dates(const std::vector<std::string>& values) {
  DateFit fit;
  for (std::size_t f = 0; f < CSV_DATE_FORMATS.size(); ++f) {
    const auto count = static_cast<std::size_t>(std::count_if(
        values.begin(), values.end(), [&](const std::string& v) { return reads_as_date(v, CSV_DATE_FORMATS[f].first); }));
    // Without the emptiness test a column with no values would fit every form, as 0 equals 0.
    fit.all[f] = !values.empty() && count == values.size();
    fit.any = fit.any || fit.all[f];
    if (count > fit.best_count) {
      fit.best_count = count;
      fit.best = f;
    }
  }
  return fit;
}

std::size_t format_index(std::string_view key) {
  for (std::size_t f = 0; f < CSV_DATE_FORMATS.size(); ++f)
    if (CSV_DATE_FORMATS[f].first == key) return f;
  return 0;
}

}  // namespace

// A value votes only if it also parses as an amount with the mark it shows. Two votes for ','
// against one for '.' give ','; a tie, or no votes, gives '.'.
char propose_decimal_separator(const std::vector<std::string>& values) {
  std::size_t dot = 0, comma = 0;
  for (const auto& value : values) {
    const auto mark = detail::evident_decimal(detail::without_digit_grouping_blanks(value));
    if (!mark || !reads_as_amount(value, *mark)) continue;
    ++(*mark == ',' ? comma : dot);
  }
  return comma > dot ? ',' : '.';
}

std::string propose_date_format(const std::vector<std::string>& values) {
  const std::vector<std::string> dates = non_blank(values);
  const DateFit fit = fit_dates(dates);
  // No form reads everything, so the one reading the most is taken; if none reads anything, best
  // is still 0, which is mdy.
  if (!fit.any) return std::string(CSV_DATE_FORMATS[fit.best].first);
  // The forms that cannot be mistaken for another come first.
  for (std::string_view key : {"yyyymmdd", "d-mon-y"})
    if (fit.all[format_index(key)]) return std::string(key);
  const bool mdy = fit.all[format_index("mdy")], dmy = fit.all[format_index("dmy")];
  // Values such as 03/04/2024 fit both orders, so only the way they are written can decide.
  if (mdy && dmy) {
    const bool dotted = std::all_of(dates.begin(), dates.end(),
                                    [](const std::string& d) { return d.find('.') != std::string::npos; });
    return dotted ? "dmy" : "mdy";
  }
  if (mdy) return "mdy";
  if (dmy) return "dmy";
  // Some form fits and the other four are ruled out by now, which leaves this one.
  return "ymd";
}

CsvProposal propose_csv_choices(const CsvPreview& preview) {
  CsvProposal proposal;
  std::vector<std::string> cells;
  // Rows may be longer than the header, so the widest one sets how many columns are searched.
  std::size_t width = preview.headers.size();
  for (const auto& row : preview.rows) {
    cells.insert(cells.end(), row.begin(), row.end());
    width = std::max(width, row.size());
  }
  proposal.decimal_separator = propose_decimal_separator(cells);

  // The date column: the first whose cells mostly read as dates in one form;
  // eight-digit numbers may be references, so such a column comes last.
  std::optional<std::vector<std::string>> compact_only;
  for (std::size_t c = 0; c < width; ++c) {
    std::vector<std::string> column;
    for (const auto& row : preview.rows)
      if (c < row.size()) column.push_back(row[c]);
    column = non_blank(column);
    const DateFit fit = fit_dates(column);
    // More than half must read: 3 of 4 values pass, 2 of 4 do not. A column with no values gives 0
    // <= 0 and is skipped as well.
    if (fit.best_count * 2 <= column.size()) continue;
    // yyyymmdd stands last in CSV_DATE_FORMATS and a tie keeps the earlier form, so it is best
    // only when it reads more values than each of the others.
    if (fit.best != format_index("yyyymmdd")) {
      proposal.date_format = propose_date_format(column);
      return proposal;
    }
    // Only the first such column is remembered, and the search goes on for one written in another
    // form.
    if (!compact_only) compact_only = column;
  }
  if (compact_only) proposal.date_format = propose_date_format(*compact_only);
  return proposal;
}

}  // namespace quilby
