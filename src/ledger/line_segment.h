#pragma once
// The Segment a journal line belongs to: its own when it has one, else its
// entry's. Every per-property figure reads lines through this one expression,
// so a line tagged apart from its entry lands in its own column everywhere.

#include <string>

namespace quilby {

// SQL for the Segment of a line `line` (an alias of a table with a `segment`
// column) under its owner `owner` (an alias with `property_tag`); '' for none.
// Aliases are the caller's constants, never outside input.
inline std::string segment_of(const char* line, const char* owner) {
  return std::string("COALESCE(NULLIF(") + line + ".segment, ''), " + owner + ".property_tag, '')";
}

// A journal line `l` of the entry `t`.
inline const std::string LINE_SEGMENT_SQL = segment_of("l", "t");

}  // namespace quilby
