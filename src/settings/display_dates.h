#pragma once
// Stored ISO dates shown in the company's display format. format_iso is pure
// and safe from any thread; the readers of the stored format use the working
// database and so run under its lock (get_db takes it).

#include <array>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

inline constexpr std::string_view DEFAULT_DATE_FORMAT = "YYYY-MM-DD";
inline constexpr std::array<std::string_view, 4> DATE_FORMATS = {"YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY",
                                                                 "Mon DD, YYYY"};
inline constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_date_format(std::string_view format);

// The date in the first 10 characters of `value`, shown in `format` (an
// unknown format shows ISO); a time after the date is dropped. Text that is no
// year-month-day (month 1-12, day 1-31) comes back unchanged.
std::string format_iso(std::string_view value, std::string_view format);

// The stored display format of this database; the default when it is not one
// of DATE_FORMATS or cannot be read.
std::string date_format_of(SQLite::Database& db);

// The active company's display format; the default on any failure, such as
// no company being unlocked. Never throws.
std::string active_date_format() noexcept;

}  // namespace quilby
