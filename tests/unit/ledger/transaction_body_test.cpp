/*
 * Exercises read_entry_body, which turns a JSON request into an EntryInput or refuses it. The
 * first test sends bodies that break a rule and expects status 400 with an exact message; as many
 * of them break several rules at once, it also fixes which rule is reported first. The second test
 * reads accepted bodies and checks the values after normalising. refusal_of runs the call and
 * hands back the status and message of the refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "journal_fixture.h"
#include "ledger/transaction_body.h"

namespace quilby {
namespace {

using testing_support::refusal_of;

struct BodyCase {
  std::string what;
  std::string body;
  // Compared for equality, so the wording and the way the offending value is shown both count:
  // text appears in quotes, as in '-5', and numbers appear bare, as in -2.5.
  std::string error;
};

// Two lines on accounts 1 and 2 with the given JSON values for debit of the first.
std::string with_debit(const std::string& value) {
  // The value is spliced in unquoted, so the caller supplies complete JSON: true is a boolean,
  // while text needs its own quotes inside the raw string.
  return R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":)" + value +
         R"(},{"account_id":2,"credit":5}]})";
}

// The date comes first, then the description, then the lines from first to last, and only then
// their number and balance. {"date":"soon"} also lacks a description but is refused for its date.
// A single line with credit -2.5 is refused for the amount, not for being alone.
TEST(TransactionBody, RefusesInTheOrderOfTheRules) {
  // Balance is exact to the cent, so 50 against 49.99 is refused. A line without an amount is
  // dropped before the count, which is why two lines with one empty fail the minimum of two.
  // Thousands separators appear in messages, as in $1,234.50, but are refused as input.
  const std::vector<BodyCase> cases = {
      {"array body", "[1]", "Invalid request body (expected a JSON object)."},
      {"no date", R"({"description":"x"})", "A transaction date is required."},
      {"empty date", R"({"date":"","description":"x"})", "A transaction date is required."},
      {"number date", R"({"date":20240105,"description":"x"})", "A transaction date is required."},
      {"impossible day", R"({"date":"2024-02-30","description":"x"})",
       "Invalid date '2024-02-30' — expected YYYY-MM-DD."},
      {"date checked before description", R"({"date":"soon"})", "Invalid date 'soon' — expected YYYY-MM-DD."},
      {"no description", R"({"date":"2024-01-05"})", "A description is required."},
      {"number description", R"({"date":"2024-01-05","description":5})", "A description is required."},
      {"lines not a list", R"({"date":"2024-01-05","description":"x","lines":{}})", "Lines must be a list."},
      {"line not an object", R"({"date":"2024-01-05","description":"x","lines":[5]})",
       "Each line needs an account_id."},
      {"line without account", R"({"date":"2024-01-05","description":"x","lines":[{"debit":5}]})",
       "Each line needs an account_id."},
      {"text account", R"({"date":"2024-01-05","description":"x","lines":[{"account_id":"abc"}]})",
       "Invalid account_id 'abc'."},
      {"fractional account", R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1.5}]})",
       "Invalid account_id 1.5."},
      {"boolean account", R"({"date":"2024-01-05","description":"x","lines":[{"account_id":true}]})",
       "Invalid account_id true."},
      {"boolean debit", with_debit("true"), "Line debit must be a number."},
      {"object debit", with_debit("{}"), "Line debit must be a number."},
      {"debit text", with_debit(R"("ten")"), "Invalid debit amount: 'ten'."},
      {"debit with separator", with_debit(R"("1,000.00")"), "Invalid debit amount: '1,000.00'."},
      {"negative debit text", with_debit(R"("-5")"), "Debit amounts must not be negative (got '-5')."},
      {"negative credit number",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"credit":-2.5}]})",
       "Credit amounts must not be negative (got -2.5)."},
      {"both sides", R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":1,"credit":1}]})",
       "A line cannot have both a debit and a credit."},
      {"first bad line wins",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":"x"},{"debit":1}]})",
       "Invalid debit amount: 'x'."},
      {"no lines", R"({"date":"2024-01-05","description":"x"})", "A transaction must have at least two line items."},
      {"one line left after dropping empties",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":5},{"account_id":2}]})",
       "A transaction must have at least two line items."},
      {"unbalanced",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":50},{"account_id":2,"credit":49.99}]})",
       "Debits ($50.00) must equal Credits ($49.99)."},
      {"unbalanced thousands",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":"1234.5"},{"account_id":2,"credit":1}]})",
       "Debits ($1,234.50) must equal Credits ($1.00)."},
      {"memo not text",
       R"({"date":"2024-01-05","description":"x","lines":[{"account_id":1,"debit":1,"memo":3},{"account_id":2,"credit":1}]})",
       "A line memo must be text."},
      {"batch not text",
       R"({"date":"2024-01-05","description":"x","batch_id":7,"lines":[{"account_id":1,"debit":1},{"account_id":2,"credit":1}]})",
       "A batch_id must be text."},
  };
  for (const BodyCase& c : cases) {
    const auto refused = refusal_of([&] { read_entry_body(Json::parse(c.body)); });
    EXPECT_EQ(refused.status, 400) << c.what << "\nbody: " << c.body << "\nmessage: " << refused.message;
    EXPECT_EQ(refused.message, c.error) << c.what << "\nbody: " << c.body;
  }
}

TEST(TransactionBody, ReadsWhatItAccepts) {
  const EntryInput input = read_entry_body(Json::parse(R"({
      "date": " 20240105 ", "description": "", "reference": "101", "batch_id": "",
      "lines": [{"account_id": "3", "debit": "100", "memo": "in"},
                {"account_id": 4.0, "credit": 100},
                {"account_id": 5, "debit": 0, "credit": null}]})"));
  EXPECT_EQ(input.date, "2024-01-05");
  EXPECT_EQ(input.description, "");
  EXPECT_EQ(input.reference, "101");
  // Two fields are needed to tell an absent key from an empty one. An update keeps the old batch
  // when the key is absent and clears it when the key is present without a value.
  EXPECT_TRUE(input.batch_id_given);
  EXPECT_FALSE(input.batch_id) << "an empty batch id clears the batch";
  // An ASSERT, because the lines are indexed right after it. The third line has debit 0 and credit
  // null, so neither side holds an amount.
  ASSERT_EQ(input.lines.size(), 2u) << "the line with neither side is dropped";
  EXPECT_EQ(input.lines[0].account_id, 3);
  // Amounts are held in cents: the text "100" and the number 100 both become 10000.
  EXPECT_EQ(input.lines[0].debit, 10000);
  EXPECT_EQ(input.lines[0].memo, "in");
  EXPECT_EQ(input.lines[1].account_id, 4);
  EXPECT_EQ(input.lines[1].credit, 10000);

  const EntryInput week = read_entry_body(Json::parse(
      R"({"date":"2026-W03-4","description":"w","lines":[{"account_id":1,"debit":1},{"account_id":2,"credit":1}]})"));
  // ISO week dates are accepted too. Week 1 of 2026 starts on Monday 2025-12-29, so week 3 starts
  // on 2026-01-12 and its fourth day is Thursday the 15th.
  EXPECT_EQ(week.date, "2026-01-15");
  EXPECT_FALSE(week.batch_id_given);
}

}  // namespace
}  // namespace quilby
