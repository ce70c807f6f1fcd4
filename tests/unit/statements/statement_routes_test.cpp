/*
 * Sends malformed requests to a router that holds only the statement routes and expects each one
 * to be refused with a given message. The table carries all the knowledge;
 * test::expect_refused_at_the_edge gets the router and the rows and does the checking. No database
 * is set up here, so the refusals have to come from the parameters alone.
 */
#include "statements/statement_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../edge_refusals.h"

namespace quilby {
namespace {

TEST(StatementRoutes, ParametersOfTheWrongShapeAreRefusedAtTheEdge) {
  Router router;
  register_statement_routes(router);
  const std::string detail = "/api/reports/account-detail";
  const std::string no_account = "account_id required";
  const std::string no_body_account = "An account_id is required.";
  // A row holds label, method, path, query, body and expected message. The bad-start row has a
  // usable account_id, so only the date can be refused: 2026-02-30 has the right shape, but
  // February has no such day. A loose conversion would turn 2.5 into 2 and true into 1, both
  // plausible ids.
  const std::vector<test::EdgeCase> cases = {
      {"detail without account_id", "GET", detail, {}, "", no_account},
      {"detail with an empty account_id", "GET", detail, {{"account_id", ""}}, "", no_account},
      {"detail with a word", "GET", detail, {{"account_id", "cash"}}, "", no_account},
      {"detail with a fraction", "GET", detail, {{"account_id", "1.5"}}, "", no_account},
      {"detail with a bad start", "GET", detail, {{"account_id", "1"}, {"start", "2026-02-30"}}, "",
       "Invalid start date '2026-02-30' — expected YYYY-MM-DD."},
      {"storing without a body", "POST", "/api/dashboard/account", {}, "", no_body_account},
      {"storing with a list body", "POST", "/api/dashboard/account", {}, "[1]", no_body_account},
      {"storing a null account", "POST", "/api/dashboard/account", {}, R"({"account_id": null})", no_body_account},
      {"storing a word", "POST", "/api/dashboard/account", {}, R"({"account_id": "checking"})", no_body_account},
      {"storing a fraction", "POST", "/api/dashboard/account", {}, R"({"account_id": 2.5})", no_body_account},
      {"storing true", "POST", "/api/dashboard/account", {}, R"({"account_id": true})", no_body_account},
  };
  test::expect_refused_at_the_edge(router, cases);
}

}  // namespace
}  // namespace quilby
