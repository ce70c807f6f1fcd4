/*
 * Drives the budget endpoints over HTTP: creating, listing and deleting budgets, and replacing the
 * figures of one. The cases share a company and the ids of two of its accounts, while each creates
 * the budgets it works on. Figures are written with one PUT of the complete list and read back
 * from the same path, which shows both what was stored and what a refused request left alone.
 * Audit checks read the newest row, so they must directly follow the write they are about.
 */
#include <gtest/gtest.h>

#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One unlocked company; each case makes the budgets it needs.
class BudgetApiTest : public OpenCompanySuite<BudgetApiTest> {
 protected:
  // Finds the two accounts by code, since their ids are not known beforehand. An id stays 0 if its
  // code is missing.
  static void SetUpTestSuite() {
    open_company("Budget Test", "password-budget");
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["code"] == "4000") rent = a["id"];
      if (a["code"] == "6020") insurance = a["id"];
    }
  }

  // Returns 0 if the reply has no id. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  static std::int64_t make_budget(const std::string& name, int year, const std::string& tag = "") {
    const Reply reply = client->post("/api/budgets", {{"name", name}, {"fiscal_year", year}, {"property_tag", tag}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  static std::string lines_path(std::int64_t id) { return "/api/budgets/" + std::to_string(id) + "/lines"; }

  static Json lines_of(std::int64_t id) { return client->get(lines_path(id)).json()["lines"]; }

  static Json last_audit() { return client->get("/api/audit-log?limit=1").json()[0]; }

  static inline std::int64_t rent = 0;
  static inline std::int64_t insurance = 0;
};

TEST_F(BudgetApiTest, CreateRefusesWhatIsNotABudget) {
  struct Case {
    Json body;
    const char* error;
  };
  // Each body has one thing wrong. A name of blanks counts as missing, and a year must be whole:
  // 2026.5 is refused just like "next".
  const Case cases[] = {
      {{{"name", "  "}, {"fiscal_year", 2026}}, "A budget name is required."},
      {{{"fiscal_year", 2026}}, "A budget name is required."},
      {{{"name", "Plan"}, {"fiscal_year", "next"}}, "A numeric fiscal year is required."},
      {{{"name", "Plan"}, {"fiscal_year", 2026.5}}, "A numeric fiscal year is required."},
      {{{"name", "Plan"}}, "A numeric fiscal year is required."},
  };
  for (const Case& c : cases) {
    const Reply reply = client->post("/api/budgets", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
}

TEST_F(BudgetApiTest, ListsNewestYearFirstThenByNameAndAuditsCreateAndDelete) {
  // Created before Alpha, so that listing by name differs from listing by creation. The blanks
  // around the name are trimmed before it is stored and audited.
  const std::int64_t b = make_budget(" Zeta ", 2031);
  EXPECT_EQ(last_audit()["summary"], "Zeta (FY2031)");
  const std::int64_t a = make_budget("Alpha", 2031, "Maple");
  // A year sent as text is accepted when it is a whole number.
  const Reply text_year = client->post("/api/budgets", {{"name", "Old"}, {"fiscal_year", "2030"}});
  ASSERT_EQ(text_year.status, 200) << text_year.body;
  const std::int64_t c = text_year.json()["id"];

  Json listed = Json::array();
  for (const Json& row : client->get("/api/budgets").json()) {
    // The list covers the whole company. The other cases use 2026, so the years from 2030 on
    // belong to this one.
    if (row["fiscal_year"].get<int>() >= 2030) listed.push_back({row["id"], row["name"], row["property_tag"]});
  }
  EXPECT_EQ(listed, Json({{a, "Alpha", "Maple"}, {b, "Zeta", ""}, {c, "Old", ""}}));

  // Gives the budget a figure first, so the delete is tried on one that has lines.
  ASSERT_EQ(client->put(lines_path(a), {{"lines", {{{"account_id", rent}, {"amount", 10}}}}}).status, 200);
  ASSERT_EQ(client->del("/api/budgets/" + std::to_string(a)).status, 200);
  const Json audit = last_audit();
  EXPECT_EQ(audit["action"], "delete");
  EXPECT_EQ(audit["entity"], "budget");
  EXPECT_EQ(audit["summary"], "Alpha (FY2031)");
  EXPECT_EQ(client->get(lines_path(a)).status, 404);
  const Reply again = client->del("/api/budgets/" + std::to_string(a));
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.json().value("error", ""), "Budget not found.");
}

TEST_F(BudgetApiTest, PutReplacesAllFiguresPassingOverZerosAndOddPeriods) {
  const std::int64_t id = make_budget("Figures", 2026);
  // This figure for period 1 must be gone after the next PUT, which does not mention it.
  const Reply first = client->put(lines_path(id), {{"lines", {{{"account_id", rent}, {"period", 1}, {"amount", 99}}}}});
  ASSERT_EQ(first.status, 200) << first.body;

  // Of these eight, three are stored: the first, the third with its missing period read as 0, and
  // the last with its id and period sent as text. The zero amount, periods 13 and -1, the id "x"
  // and the missing id are passed over without an error.
  const Json lines = {
      {{"account_id", rent}, {"period", 3}, {"amount", "1200.50"}},
      {{"account_id", rent}, {"period", 4}, {"amount", 0}},
      {{"account_id", insurance}, {"amount", 250}},               // no period: the year
      {{"account_id", insurance}, {"period", 13}, {"amount", 5}},
      {{"account_id", insurance}, {"period", -1}, {"amount", 5}},
      {{"account_id", "x"}, {"period", 2}, {"amount", 5}},
      {{"period", 2}, {"amount", 5}},
      {{"account_id", std::to_string(insurance)}, {"period", "2"}, {"amount", 7.5}},
  };
  const Reply reply = client->put(lines_path(id), {{"lines", lines}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["lines"], 3);
  EXPECT_EQ(last_audit()["summary"], "Updated budget figures (3 lines)");

  const Json got = client->get(lines_path(id)).json();
  EXPECT_EQ(got["budget"], Json({{"id", id}, {"name", "Figures"}, {"fiscal_year", 2026}, {"property_tag", ""}}));
  EXPECT_EQ(got["lines"], Json({{{"account_id", rent}, {"period", 3}, {"amount", 1200.5}},
                                {{"account_id", insurance}, {"period", 0}, {"amount", 250.0}},
                                {{"account_id", insurance}, {"period", 2}, {"amount", 7.5}}}));

  // An empty list is a valid request that clears the figures.
  const Reply emptied = client->put(lines_path(id), {{"lines", Json::array()}});
  EXPECT_EQ(emptied.json()["lines"], 0);
  EXPECT_EQ(lines_of(id), Json::array());
  EXPECT_EQ(client->put(lines_path(999999), {{"lines", Json::array()}}).status, 404);
}

TEST_F(BudgetApiTest, PutRefusesABadElementByNameAndKeepsTheOldFigures) {
  const std::int64_t id = make_budget("Kept", 2026);
  const Json old = {{{"account_id", rent}, {"period", 1}, {"amount", 100}}};
  ASSERT_EQ(client->put(lines_path(id), {{"lines", old}}).status, 200);
  const Json before = lines_of(id);
  const std::string r = std::to_string(rent);
  struct Case {
    Json lines;
    std::string error;
  };
  const Case cases[] = {
      {{{{"account_id", rent}, {"period", 2}, {"amount", 5}}, {{"account_id", rent}, {"period", 3}, {"amount", "lots"}}},
       "Budget line 2 (account " + r + "): \"lots\" is not a money amount."},
      {{{{"account_id", 987654}, {"period", 2}, {"amount", 5}}}, "Budget line 1 (account 987654): no account has this id."},
      {{{{"account_id", rent}, {"period", 2}, {"amount", 5}}, {{"account_id", rent}, {"period", 2}, {"amount", 6}}},
       "Budget line 2 (account " + r + "): this account already has a figure for period 2."},
      {{{{"account_id", rent}, {"amount", true}}}, "Budget line 1 (account " + r + "): true is not a money amount."},
  };
  for (const Case& c : cases) {
    const Reply reply = client->put(lines_path(id), {{"lines", c.lines}});
    EXPECT_EQ(reply.status, 400) << c.lines.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.lines.dump();
    // Two of the cases begin with a valid figure for period 2. Finding the old lines unchanged
    // shows that nothing of a refused list is stored.
    EXPECT_EQ(lines_of(id), before) << c.lines.dump();
  }
  const Reply not_a_list = client->put(lines_path(id), {{"lines", "all"}});
  EXPECT_EQ(not_a_list.status, 400);
  EXPECT_EQ(lines_of(id), before);
}

}  // namespace
}  // namespace quilby::test
