#pragma once
// The `limit` query value of the journal and audit-log lists. Pure, safe from any thread.

#include <optional>
#include <string>

namespace quilby {

inline constexpr int DEFAULT_LIST_LIMIT = 200;

// Clamped to 1..1000; absent, not a whole number, or 0 gives 200.
int list_limit(const std::optional<std::string>& text);

}  // namespace quilby
