#pragma once
// The fixed Schedule E line tables and the choice of an expense account's line:
// the one the user stored, else a guess from keywords in the account's name.
// Pure functions over constant tables; safe from any thread.

#include <array>
#include <span>
#include <string_view>

namespace quilby {

struct ScheduleEKeywords {
  std::string_view key;
  std::span<const std::string_view> keywords;  // lower case, matched anywhere in the name
};

struct ScheduleELabel {
  std::string_view key;
  std::string_view label;
};

// Tested in this order; the first entry with a matching keyword wins.
extern const std::array<ScheduleEKeywords, 14> SCHEDULE_E_LINE_MAP;
// The lines an account may be assigned to: the keyword lines in order, then "other".
extern const std::array<std::string_view, 15> SCHEDULE_E_LINE_KEYS;
// Every line in the order of the form, "rents_received" first.
extern const std::array<ScheduleELabel, 16> SCHEDULE_E_LABELS;

bool is_schedule_e_line_key(std::string_view key);
// The display label of a line; "" for a key that is not in SCHEDULE_E_LABELS.
std::string_view schedule_e_label(std::string_view key);

struct ScheduleELine {
  std::string_view key;  // always one of SCHEDULE_E_LINE_KEYS
  bool guessed;          // chosen from the name, not stored by the user
};

// The stored line when, trimmed, it is a line key; otherwise the guess from the name.
ScheduleELine schedule_e_line_for(std::string_view account_name, std::string_view stored_line);

namespace detail {
// The keyword rule alone: the first matching line of SCHEDULE_E_LINE_MAP, else "other".
std::string_view classify_schedule_e(std::string_view account_name);
}  // namespace detail

}  // namespace quilby
