/*
 * Holds parse_body_json to three outcomes: the value Json::parse would give, an empty optional for
 * text that is not JSON, and a thrown Refusal with status 400 for nesting beyond MAX_JSON_DEPTH.
 * Repeated members and very large objects get tests of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/refusal.h"
#include "shell/body_json.h"

namespace quilby {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BodyJson, ReadsWhatTheLibraryReads) {
  const char* texts[] = {
      R"({"b": 1, "a": [true, null, 2.5, -3, "x"], "c": {"d": {}}})",
      "[]", "17", "\"text\"", R"({"big": 18446744073709551615, "neg": -9223372036854775808})",
      R"({"u": "\u00e9\ud83d\ude00"})",
  };
  for (const char* text : texts) {
    const std::optional<Json> parsed = parse_body_json(text);
    ASSERT_TRUE(parsed) << text;
    // As values 17 and 17.0 compare equal, but their dumps differ, so this also notices a number
    // read as the wrong kind.
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump()) << text;
  }
}

TEST(BodyJson, ARepeatedMemberKeepsItsFirstPlaceAndItsLastValue) {
  const std::optional<Json> parsed = parse_body_json(R"({"a": 1, "b": 2, "a": {"x": 3}, "b": [4]})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dump(), R"({"a":{"x":3},"b":[4]})");

  // Repeats found by the search of a small object and by the index of a large one.
  std::string text = "{";
  // The second k1 follows k5, while the object is still small; k3 and k19 are repeated once twenty
  // members are in.
  for (int i = 0; i < 20; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i) + (i == 5 ? ",\"k1\":-1" : "");
  text += ",\"k3\":-3,\"k19\":-19}";
  const std::optional<Json> large = parse_body_json(text);
  ASSERT_TRUE(large);
  ASSERT_EQ(large->size(), 20u);
  EXPECT_EQ(std::next(large->begin(), 1).key(), "k1");
  EXPECT_EQ((*large)["k1"], -1);
  EXPECT_EQ((*large)["k3"], -3);
  EXPECT_EQ((*large)["k19"], -19);
  EXPECT_EQ((*large)["k18"], 18);
}

TEST(BodyJson, TextThatIsNotJsonGivesNothing) {
  // The last text is well formed, but its number is too large for a double.
  for (const char* text : {"", "{", "{\"a\":}", "[1,]", "name=x&y=2", "{\"a\":1}}", "nul", "1e999"}) {
    EXPECT_FALSE(parse_body_json(text)) << text;
  }
}

TEST(BodyJson, NestingBeyondTheLimitIsRefused) {
  EXPECT_TRUE(parse_body_json(nested(MAX_JSON_DEPTH)));
  // The unclosed brackets must be refused for their depth, not reported as broken JSON. In the
  // last text the object itself is the one level too many.
  for (const std::string& text :
       {nested(MAX_JSON_DEPTH + 1), nested(90'000), std::string(90'000, '['),
        R"({"a":)" + nested(MAX_JSON_DEPTH) + "}"}) {
    try {
      parse_body_json(text);
      ADD_FAILURE() << "accepted a body nested " << text.size() / 2 << " deep";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 400);
      EXPECT_STREQ(refusal.what(), TOO_DEEP_MESSAGE);
    }
  }
}

TEST(BodyJson, AnObjectOfManyMembersKeepsEveryOneInOrder) {
  constexpr int members = 200'000;
  std::string text = "{";
  for (int i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += ",\"k7\":-1}";
  const std::optional<Json> parsed = parse_body_json(text);
  ASSERT_TRUE(parsed);
  // The repeated k7 replaces a value and adds no member.
  ASSERT_EQ(parsed->size(), static_cast<std::size_t>(members));
  EXPECT_EQ(parsed->begin().key(), "k0");
  EXPECT_EQ((*parsed)["k7"], -1);
  EXPECT_EQ((*parsed)["k199999"], 199999);
}

}  // namespace
}  // namespace quilby
