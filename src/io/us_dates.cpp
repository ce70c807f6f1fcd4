/*
 * Reads slash dates as month, day, year and, when register_forms is set, also two-digit years and
 * dashed year-month-day dates. three_parts cuts the text and keeps each part's width, by which the
 * forms are told apart; other shapes give nullopt.
 */
#include "io/us_dates.h"

#include <array>

#include "io/date_text.h"
#include "io/text_tools.h"

namespace quilby::detail {
namespace {

// The width is kept because the value loses it: 24 and 0024 are equal numbers, but only the second
// is a four-digit year.
struct Part {
  long long value = 0;
  std::size_t digits = 0;
};

// Exactly three all-digit parts between `sep`, or nullopt.
std::optional<std::array<Part, 3>> three_parts(std::string_view text, char sep) {
  std::array<Part, 3> parts;
  std::size_t start = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t end = k < 2 ? text.find(sep, start) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view part = text.substr(start, end - start);
    const auto value = small_number(part);
    if (!value || part.size() > 4) return std::nullopt;
    parts[k] = Part{*value, part.size()};
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::string> parse_us_date(std::string_view raw, bool register_forms) {
  const std::string_view text = trim(raw);
  if (const auto p = three_parts(text, '/')) {
    const auto& [month, day, year] = *p;
    if (month.digits > 2 || day.digits > 2) return std::nullopt;
    if (year.digits == 4) return iso_date(year.value, month.value, day.value);
    if (register_forms && year.digits == 2) return iso_date(pivot_year(year.value), month.value, day.value);
    return std::nullopt;
  }
  // Accepts the ISO text in which a spreadsheet's date cells arrive.
  if (const auto p = register_forms ? three_parts(text, '-') : std::nullopt) {
    const auto& [year, month, day] = *p;
    if (year.digits != 4 || month.digits > 2 || day.digits > 2) return std::nullopt;
    return iso_date(year.value, month.value, day.value);
  }
  return std::nullopt;
}

}  // namespace quilby::detail
