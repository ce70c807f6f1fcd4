#pragma once
// Normalising payee names and bank descriptions so that one merchant's varying
// texts compare equal: lower case, no punctuation, no stand-alone numbers; and
// the meaningful words of such a text. Pure functions, safe from any thread.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

// Words of bank and card-processing boilerplate that never count as meaningful.
// Kept sorted for is_noise_word.
inline constexpr std::array<std::string_view, 37> NOISE{
    "ach",        "amex",     "and",      "card",     "checkcard",   "chkcard",  "ckcd",     "co",
    "company",    "corp",     "credit",   "debit",    "deposit",     "discover", "id",       "inc",
    "llc",        "mastercard", "online", "payment",  "pmt",         "pos",      "purchase", "recurring",
    "ref",        "store",    "stores",   "the",      "trace",       "transaction", "transfer", "us",
    "usa",        "visa",     "web",      "withdrawal", "xfer"};

bool is_noise_word(std::string_view word);

// Lower case; every run of characters other than a-z, 0-9 and the blank becomes
// one blank; words made only of digits go; blanks collapse and are trimmed.
// "POS DEBIT HOME DEPOT #4122 ATLANTA GA 03/14" -> "pos debit home depot atlanta ga".
std::string normalize(std::string_view text);

// The words of normalize(text) longer than two letters that are not noise, in order.
std::vector<std::string> tokens(std::string_view text);

// The same from a text normalize has already produced.
std::vector<std::string> tokens_of_normalized(std::string_view normalized);

}  // namespace quilby
