/*
 * Checks the two readings of a bank description: normalize gives lower-case words with punctuation
 * and pure numbers removed, and tokens gives the shorter list of words that tell one description
 * from another. Both run on the same text in each case, so a row shows what the second step drops
 * beyond the first.
 */
#include "io/description_normalize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilby {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  // The bar is added only once something has been written, so an empty list gives "" and one word
  // has no bar.
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

struct NormalizeCase {
  std::string text;
  std::string normalized;
  std::string tokens;  // joined with |
};

TEST(DescriptionNormalize, BankDescriptions) {
  // Words made only of digits vanish from both results, but mk1234 and a1 survive normalising
  // because they hold a letter. The tokens then lose noise words and words under three characters,
  // which is why sq, ga, s and a1 are missing. Repeats stay: com appears twice in the Amazon row.
  const std::vector<NormalizeCase> cases = {
      {"HOME DEPOT #4122", "home depot", "home|depot"},
      {"Home Depot 04122", "home depot", "home|depot"},
      {"POS DEBIT HOME DEPOT #4122 ATLANTA GA 03/14", "pos debit home depot atlanta ga", "home|depot|atlanta"},
      {"SQ *BLUE BOTTLE COFFEE", "sq blue bottle coffee", "blue|bottle|coffee"},
      {"TST* JOE'S PIZZA 0042", "tst joe s pizza", "tst|joe|pizza"},
      {"PAYPAL *SPOTIFY 4029357733", "paypal spotify", "paypal|spotify"},
      {"CHECKCARD 0314 SHELL OIL 57444", "checkcard shell oil", "shell|oil"},
      {"ACH WITHDRAWAL CITY OF AUSTIN UTIL WEB PMT", "ach withdrawal city of austin util web pmt", "city|austin|util"},
      {"Amazon.com*MK1234 AMZN.COM/BILL WA", "amazon com mk1234 amzn com bill wa", "amazon|com|mk1234|amzn|com|bill"},
      {"  lowe's\thome\ncenter  ", "lowe s home center", "lowe|home|center"},
      {"7-ELEVEN 33891", "eleven", "eleven"},
      {"A1 Plumbing & Heating, Inc.", "a1 plumbing heating inc", "plumbing|heating"},
      {"The Store Company LLC", "the store company llc", ""},
      {"Café Rouge", "caf rouge", "caf|rouge"},
      {"#1234", "", ""},
      {"03/14/2026 -- 12.50", "", ""},
      {"", "", ""},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(normalize(c.text), c.normalized) << "text: '" << c.text << "'";
    EXPECT_EQ(joined(tokens(c.text)), c.tokens) << "text: '" << c.text << "'";
  }
}

TEST(DescriptionNormalize, EveryNoiseWordIsDropped) {
  const std::string all =
      "co id us ach and inc llc pmt pos ref the usa web amex card ckcd corp visa xfer debit store trace credit "
      "online stores chkcard company deposit payment discover purchase transfer checkcard recurring mastercard "
      "withdrawal transaction";
  EXPECT_EQ(joined(tokens(all)), "");
  // The list is already lower case, single-spaced and free of digits, so normalising must return
  // it unchanged.
  EXPECT_EQ(normalize(all), all) << "noise words stay in the normalised text";
}

}  // namespace
}  // namespace quilby
