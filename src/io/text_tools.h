// Small text functions the file parsers share: Unicode-aware trimming of blanks,
// lower-casing of the common alphabets, and splitting. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilby::detail {

// Strips ASCII white space and the Unicode blanks (no-break space and others)
// that spreadsheets and banks put around values.
std::string_view trim(std::string_view text);

// Removes every blank, wherever it stands.
std::string remove_blanks(std::string_view text);

// Lower-cases ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters;
// everything else is kept as it is.
std::string lower_text(std::string_view text);

// Splits on any of `separators`, dropping empty parts.
std::vector<std::string_view> split_any(std::string_view text, std::string_view separators);

// Removes every character listed in `chars`.
std::string remove_chars(std::string_view text, std::string_view chars);

bool all_digits(std::string_view text);

// Equal when ASCII letters are compared without regard to case.
bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace quilby::detail
