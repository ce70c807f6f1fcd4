/*
 * Checks how rows that share a batch_id collapse into one entry and how that entry is labelled.
 * batch_label works on the descriptions and a count; group_batch_rows produces the same wording
 * for JSON rows, which the samples list newest first.
 */
#include <gtest/gtest.h>

#include "ledger/batches.h"

namespace quilby {
namespace {

TEST(BatchLabel, NamesTheCommonHeadOrDeposit) {
  struct Case {
    std::vector<std::string> descriptions;
    std::size_t count;
    std::string expected;
  };
  // The head is the trimmed text before the first em dash, or the whole description when it has
  // none, as with the plain hyphen. Heads that differ or are empty give Deposit. The number comes
  // from the count argument, so two descriptions can read 3 entries.
  const std::vector<Case> cases = {
      {{"Acme — rent May", "Acme — rent June"}, 2, "Acme (2 entries)"},
      {{"Acme — x", "Beta — y"}, 2, "Deposit (2 entries)"},
      {{" Acme  — x", "Acme — y — z"}, 3, "Acme (3 entries)"},
      {{"Rent", "Rent"}, 2, "Rent (2 entries)"},
      {{" — x", " — y"}, 2, "Deposit (2 entries)"},
      {{"Acme - x", "Acme — y"}, 2, "Deposit (2 entries)"},
      {{}, 0, "Deposit (0 entries)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batch_label(c.descriptions, c.count), c.expected) << Json(c.descriptions).dump();
  }
}

TEST(GroupBatchRows, CollapsesEachBatchAtItsNewestRow) {
  const Json rows = Json::parse(R"json([
    {"id": 9, "batch_id": "b", "description": "Acme — May", "property_tag": "Maple", "amount": 10.10,
     "bank_delta": 10.1, "balance": 130.3},
    {"id": 8, "batch_id": null, "description": "single", "property_tag": "", "amount": 5},
    {"id": 7, "batch_id": "b", "description": "Acme — June", "property_tag": "Oak", "amount": 20.2,
     "bank_delta": null, "balance": 120.2},
    {"id": 6, "batch_id": "c", "description": "Beta — one", "property_tag": "", "total_amount": 1},
    {"id": 5, "batch_id": "b", "description": "Acme — July", "property_tag": "Maple", "amount": 0.01,
     "bank_delta": 0.2, "balance": 100}
  ])json");
  // Amounts add up, 10.10 + 20.2 + 0.01 = 30.31, and a null bank_delta adds nothing, while balance
  // is that of the newest row, 130.3. Differing tags become Multiple. A batch of one keeps its
  // description, and a row without a batch passes through unchanged.
  const Json expected = Json::parse(R"json([
    {"id": 9, "batch_id": "b", "description": "Acme (3 entries)", "property_tag": "Multiple", "amount": 30.31,
     "bank_delta": 10.3, "balance": 130.3, "entry_count": 3, "ids": [9, 7, 5]},
    {"id": 8, "batch_id": null, "description": "single", "property_tag": "", "amount": 5},
    {"id": 6, "batch_id": "c", "description": "Beta — one", "property_tag": "", "total_amount": 1.0,
     "entry_count": 1, "ids": [6]}
  ])json");
  const Json grouped = group_batch_rows(rows);
  EXPECT_EQ(grouped, expected) << grouped.dump(2);
}

TEST(GroupBatchRows, CommonTagIncludingEmptyIsKept) {
  const Json rows = Json::parse(R"json([
    {"id": 2, "batch_id": "b", "description": "x", "property_tag": ""},
    {"id": 1, "batch_id": "b", "description": "y", "property_tag": ""}])json");
  const Json grouped = group_batch_rows(rows);
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped[0]["property_tag"], "");
  EXPECT_EQ(grouped[0]["description"], "Deposit (2 entries)");
  EXPECT_FALSE(grouped[0].contains("amount")) << "fields no member carries stay absent";
}

}  // namespace
}  // namespace quilby
