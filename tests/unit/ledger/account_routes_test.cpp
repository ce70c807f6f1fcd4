/*
 * Checks that the account routes refuse request bodies of the wrong shape before any account is
 * read or written. Each case gives a method, a path, a body and the exact sentence expected, and
 * the shared helper sends them through a router that has just these routes registered. No database
 * is set up here, so a refusal has to come from reading the body.
 */
#include "ledger/account_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../edge_refusals.h"

namespace quilby {
namespace {

TEST(AccountRoutes, BodiesOfTheWrongShapeAreRefusedAtTheEdge) {
  Router router;
  register_account_routes(router);
  const std::string invalid_body = "Invalid request body (expected a JSON object).";
  // This fragment has no braces, so a case can wrap it and append the one field it wants to get
  // wrong. Everything else is then acceptable, and the message must be about that field.
  const std::string valid = R"("code": "1060", "name": "Till", "type": "asset")";
  // The code may be text or a number: the case with code 1060 gets past it and is refused for its
  // name. An unknown line is echoed as JSON, so the list shows up with brackets and quotes.
  const std::vector<test::EdgeCase> cases = {
      {"array body", "POST", "/api/accounts", {}, "[1, 2]", invalid_body},
      {"text body", "PUT", "/api/accounts/1", {}, "\"x\"", invalid_body},
      {"number body", "POST", "/api/accounts", {}, "5", invalid_body},
      {"code as a list", "POST", "/api/accounts", {}, R"({"code": ["1060"]})",
       "Account code must be text or a number."},
      {"code as true", "POST", "/api/accounts", {}, R"({"code": true})", "Account code must be text or a number."},
      {"name as a number", "POST", "/api/accounts", {}, R"({"code": 1060, "name": 7})", "Account name must be text."},
      {"description as an object", "POST", "/api/accounts", {}, "{" + valid + R"(, "description": {}})",
       "Account description must be text."},
      {"parent as a word", "POST", "/api/accounts", {}, "{" + valid + R"(, "parent_id": "first"})",
       "Parent account must be an account id."},
      {"parent as a fraction", "POST", "/api/accounts", {}, "{" + valid + R"(, "parent_id": 1.5})",
       "Parent account must be an account id."},
      {"parent as true", "PUT", "/api/accounts/1", {}, "{" + valid + R"(, "parent_id": true})",
       "Parent account must be an account id."},
      {"bank flag as text", "POST", "/api/accounts", {}, "{" + valid + R"(, "is_bank": "yes"})",
       "The bank flag is_bank must be true or false."},
      {"bank flag as 2", "PUT", "/api/accounts/1", {}, "{" + valid + R"(, "is_bank": 2})",
       "The bank flag is_bank must be true or false."},
      {"line as a number", "PUT", "/api/accounts/1", {}, "{" + valid + R"(, "schedule_e_line": 5})",
       "Unknown Schedule E line: 5"},
      {"line as a list", "PUT", "/api/accounts/1", {}, "{" + valid + R"(, "schedule_e_line": ["repairs"]})",
       "Unknown Schedule E line: [\"repairs\"]"},
  };
  test::expect_refused_at_the_edge(router, cases);
}

}  // namespace
}  // namespace quilby
