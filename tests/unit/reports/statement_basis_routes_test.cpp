/*
 * Registers the statement basis routes on a bare router and sends GET requests with a malformed
 * date or basis, expecting an exact refusal text for each. The test books no entries, so the
 * outcome rests on the parameters alone.
 */
#include "reports/statement_basis_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../edge_refusals.h"

namespace quilby {
namespace {

TEST(StatementBasisRoutes, ParametersOfTheWrongShapeAreRefusedAtTheEdge) {
  Router router;
  register_statement_basis_routes(router);
  const std::string pl = "/api/reports/profit-loss";
  const std::string sheet = "/api/reports/balance-sheet";
  const std::string basis = "Choose the basis: cash or accrual.";
  // "2026-13-01" has the right pattern but names no month, so a date must exist as well as look
  // right. "Cash" differs from an accepted value only in its capital, so the basis is matched
  // exactly.
  const std::vector<test::EdgeCase> cases = {
      {"profit and loss with a bad start", "GET", pl, {{"start", "01/01/2026"}}, "",
       "Invalid start date '01/01/2026' — expected YYYY-MM-DD."},
      {"profit and loss with a bad end", "GET", pl, {{"end", "yesterday"}}, "",
       "Invalid end date 'yesterday' — expected YYYY-MM-DD."},
      {"balance sheet with a bad date", "GET", sheet, {{"date", "2026-13-01"}}, "",
       "Invalid date '2026-13-01' — expected YYYY-MM-DD."},
      {"profit and loss on a capitalised basis", "GET", pl, {{"basis", "Cash"}}, "", basis},
      {"profit and loss on another basis", "GET", pl, {{"basis", "modified cash"}}, "", basis},
      {"balance sheet on another basis", "GET", sheet, {{"basis", "tax"}}, "", basis},
  };
  test::expect_refused_at_the_edge(router, cases);
}

}  // namespace
}  // namespace quilby
