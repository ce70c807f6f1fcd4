#pragma once
// The words of a printed check: whole numbers in English, the legal line of
// an amount, and the payee read from an entry's description. Pure functions,
// safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "books/money.h"

namespace quilby {

// "one million two thousand five"; no "and" anywhere. Every amount the books
// can hold is covered: groups go on past millions to billions and beyond.
std::string int_to_words(std::uint64_t n);

// "One thousand two hundred thirty-four and 56/100" for 1,234.56 either way:
// the sign is the check's direction, not its words.
std::string amount_to_words(Cents amount);

// (payee, detail) of a description such as "Acme Roofing — March repairs",
// split at an em dash, else an en dash, else a spaced hyphen.
std::pair<std::string, std::string> split_payee(std::string_view description);

}  // namespace quilby
