/*
 * Spells amounts of money in words for a check and splits a description into payee and detail.
 * amount_to_words parts cents into whole units and a remainder, and int_to_words spells the units
 * in groups of three digits, largest scale first.
 */
#include "reports/check_words.h"

#include <array>
#include <cctype>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"

namespace quilby {

namespace {

constexpr std::array<const char*, 20> ONES = {
    "",        "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// The first two places stay empty because numbers below 20 come from ONES.
constexpr std::array<const char*, 10> TENS = {"",      "",      "twenty",  "thirty", "forty",
                                              "fifty", "sixty", "seventy", "eighty", "ninety"};

// Largest first; a 64-bit count of cents needs no scale past quintillion.
struct Scale {
  std::uint64_t size;
  const char* name;
};
constexpr std::array<Scale, 6> SCALES = {{{1'000'000'000'000'000'000ULL, " quintillion"},
                                          {1'000'000'000'000'000ULL, " quadrillion"},
                                          {1'000'000'000'000ULL, " trillion"},
                                          {1'000'000'000ULL, " billion"},
                                          {1'000'000ULL, " million"},
                                          {1'000ULL, " thousand"}}};

// Expects n below 1000, as the hundreds digit is looked up in ONES. 342 becomes "three hundred
// forty-two"; 300 stops after "hundred".
std::string below_thousand(unsigned n) {
  if (n < 20) return ONES[n];
  if (n < 100) return std::string(TENS[n / 10]) + (n % 10 ? std::string("-") + ONES[n % 10] : "");
  std::string words = std::string(ONES[n / 100]) + " hundred";
  if (n % 100) words += " " + below_thousand(n % 100);
  return words;
}

void join(std::string& words, const std::string& group) {
  if (!words.empty()) words += ' ';
  words += group;
}

}  // namespace

std::string int_to_words(std::uint64_t n) {
  if (n == 0) return "zero";
  std::string words;
  // The remainder passes on to the next smaller scale, and empty groups are skipped: 1,002,015
  // gives "one million two thousand", and the 15 left over is added after the loop. Even the
  // largest 64-bit value has a first group of just 18, within below_thousand's range.
  for (const Scale& scale : SCALES) {
    const std::uint64_t group = n / scale.size;
    n %= scale.size;
    if (group) join(words, below_thousand(static_cast<unsigned>(group)) + scale.name);
  }
  if (n) join(words, below_thousand(static_cast<unsigned>(n)));
  return words;
}

std::string amount_to_words(Cents amount) {
  // the magnitude taken unsigned, so even the most negative value has one
  const std::uint64_t cents = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  std::string words = int_to_words(cents / 100);
  // int_to_words returns "zero" for 0, so there is a first letter to raise even for amounts under
  // one unit.
  words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  const unsigned rest = static_cast<unsigned>(cents % 100);
  // Two digits are written in any case: 123405 cents end in "thirty-four and 05/100".
  return words + " and " + static_cast<char>('0' + rest / 10) + static_cast<char>('0' + rest % 10) + "/100";
}

std::pair<std::string, std::string> split_payee(std::string_view description) {
  const std::string text = trimmed(description);
  // The kind of separator decides before its position: "A - B — C" splits at the em dash into "A -
  // B" and "C". The plain hyphen needs spaces around it, so a hyphenated name stays whole.
  for (const std::string_view separator : {"\u2014", "\u2013", " - "}) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) continue;
    const std::string payee = trimmed(text.substr(0, at));
    // A separator at the very start leaves no payee, so the next kind is tried; if none works, the
    // whole text is the payee.
    if (payee.empty()) continue;
    return {std::string(payee), std::string(trimmed(text.substr(at + separator.size())))};
  }
  return {std::string(text), ""};
}

}  // namespace quilby
