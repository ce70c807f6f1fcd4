/*
 * Turns query text into a row limit: "5000" gives 1000, "-3" gives 1 and "12x" gives 200.
 */
#include "ledger/list_limit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/columns.h"
#include "base/text.h"

namespace quilby {

int list_limit(const std::optional<std::string>& text) {
  if (!text) return DEFAULT_LIST_LIMIT;
  const std::string view_trimmed = trimmed(*text);
  std::string_view view = view_trimmed;
  if (view.empty()) return DEFAULT_LIST_LIMIT;
  // from_chars reads a minus sign but no plus.
  if (view.front() == '+') view.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
  // Too many digits leave value at 0, so the sign picks the bound before the zero test below.
  if (ec == std::errc::result_out_of_range && end == view.data() + view.size()) {
    return view.front() == '-' ? 1 : 1000;
  }
  if (ec != std::errc() || end != view.data() + view.size() || value == 0) return DEFAULT_LIST_LIMIT;
  return static_cast<int>(std::clamp<std::int64_t>(value, 1, 1000));
}

}  // namespace quilby
