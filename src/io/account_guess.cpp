/*
 * Matches the lower-cased last part of an account name against word lists and returns the class of
 * the first list with a word found anywhere in it, or "expense" when none has.
 */
#include "io/account_guess.h"

#include <array>

#include "io/text_tools.h"

namespace quilby {
namespace {

struct Rule {
  const char* type;
  std::array<std::string_view, 10> words;  // unused slots stay empty
};

constexpr std::array<Rule, 3> kRules = {{
    {"asset",
     {"checking", "savings", "cash", "bank", "petty", "fidelity", "brokerage", "account to use",
      "money market", "cd "}},
    {"liability", {"loan", "payable", "debt", "credit card", "liability", "mortgage"}},
    {"income", {"revenue", "income", "rent received", "deposit", "refund", "sales"}},
}};

}  // namespace

std::string guess_acct_type(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  const std::string leaf =
      detail::lower_text(colon == std::string_view::npos ? name : detail::trim(name.substr(colon + 1)));
  // List order settles names that match twice: "Loan deposit" holds "loan" and "deposit" and comes
  // out a liability.
  for (const Rule& rule : kRules)
    for (std::string_view word : rule.words)
      if (!word.empty() && leaf.find(word) != std::string::npos) return rule.type;
  return "expense";
}

}  // namespace quilby
