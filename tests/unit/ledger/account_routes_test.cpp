#include "ledger/account_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/refusal.h"

namespace quilby {
namespace {

// Bodies refused at the edge, before any handler reaches the database.
struct EdgeCase {
  std::string what;
  std::string method;
  std::string path;
  std::string body;
  std::string error;
};

TEST(AccountRoutes, BodiesOfTheWrongShapeAreRefusedAtTheEdge) {
  Router router;
  register_account_routes(router);
  const std::string invalid_body = "Invalid request body (expected a JSON object).";
  const std::string valid = R"("code": "1060", "name": "Till", "type": "asset")";
  const std::vector<EdgeCase> cases = {
      {"array body", "POST", "/api/accounts", "[1, 2]", invalid_body},
      {"text body", "PUT", "/api/accounts/1", "\"x\"", invalid_body},
      {"number body", "POST", "/api/accounts", "5", invalid_body},
      {"code as a list", "POST", "/api/accounts", R"({"code": ["1060"]})", "Account code must be text or a number."},
      {"code as true", "POST", "/api/accounts", R"({"code": true})", "Account code must be text or a number."},
      {"name as a number", "POST", "/api/accounts", R"({"code": 1060, "name": 7})", "Account name must be text."},
      {"description as an object", "POST", "/api/accounts", "{" + valid + R"(, "description": {}})",
       "Account description must be text."},
      {"parent as a word", "POST", "/api/accounts", "{" + valid + R"(, "parent_id": "first"})",
       "Parent account must be an account id."},
      {"parent as a fraction", "POST", "/api/accounts", "{" + valid + R"(, "parent_id": 1.5})",
       "Parent account must be an account id."},
      {"parent as true", "PUT", "/api/accounts/1", "{" + valid + R"(, "parent_id": true})",
       "Parent account must be an account id."},
      {"bank flag as text", "POST", "/api/accounts", "{" + valid + R"(, "is_bank": "yes"})",
       "The bank flag is_bank must be true or false."},
      {"bank flag as 2", "PUT", "/api/accounts/1", "{" + valid + R"(, "is_bank": 2})",
       "The bank flag is_bank must be true or false."},
      {"line as a number", "PUT", "/api/accounts/1", "{" + valid + R"(, "schedule_e_line": 5})",
       "Unknown Schedule E line: 5"},
      {"line as a list", "PUT", "/api/accounts/1", "{" + valid + R"(, "schedule_e_line": ["repairs"]})",
       "Unknown Schedule E line: [\"repairs\"]"},
  };
  for (const EdgeCase& c : cases) {
    Router::Match match = router.match(c.method, c.path);
    ASSERT_NE(match.route, nullptr) << c.what << ": no route for " << c.method << " " << c.path;
    Request request;
    request.method = c.method;
    request.path = c.path;
    request.params = match.params;
    request.body = c.body;
    try {
      match.route->handler(request);
      ADD_FAILURE() << c.what << ": answered, expected 400 \"" << c.error << "\"";
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400) << c.what << ": " << r.what();
      EXPECT_EQ(std::string(r.what()), c.error) << c.what;
    }
  }
}

}  // namespace
}  // namespace quilby
