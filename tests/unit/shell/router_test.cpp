// Route patterns: literal segments, one-segment, integer and rest-of-path
// parameters, and telling a wrong method (405) from an unknown path (404).
#include <gtest/gtest.h>

#include "shell/router.h"

namespace quilby {
namespace {

// The handlers return empty answers because the test only matches routes and does not call them.
Router sample_router() {
  Router r;
  auto none = [](Request&) { return Answer(); };
  r.get("/api/transactions", "list_transactions", none);
  // Shares its path with the GET route above, so a lookup has to compare the method as well as the
  // path.
  r.post("/api/transactions", "create_transaction", none);
  r.put("/api/transactions/<int:id>", "update_transaction", none);
  r.get("/unlock/<cid>", "unlock", none, Access::Public);
  r.get("/help/", "help_site", none, Access::Public);
  // The two help routes share an endpoint: "/help/" matches the one above and fills no parameter,
  // while "/help/reference/security" matches here with path "reference/security", slash included.
  r.get("/help/<path:path>", "help_site", none, Access::Public);
  return r;
}

TEST(Router, MatchesPatternsAndFillsParameters) {
  Router r = sample_router();
  struct Case {
    std::string method, path, endpoint;
    std::map<std::string, std::string> params;
    // True when some route fits the path under whatever method. DELETE on "/api/transactions"
    // gives no route but true here, hence 405; "/api/transactions/4x2" fails the integer parameter
    // and gives false, hence 404.
    bool path_known;
  } cases[] = {
      {"GET", "/api/transactions", "list_transactions", {}, true},
      {"POST", "/api/transactions", "create_transaction", {}, true},
      {"PUT", "/api/transactions/42", "update_transaction", {{"id", "42"}}, true},
      {"PUT", "/api/transactions/4x2", "", {}, false},
      {"PUT", "/api/transactions/", "", {}, false},
      {"DELETE", "/api/transactions", "", {}, true},
      {"GET", "/unlock/maple-street", "unlock", {{"cid", "maple-street"}}, true},
      {"GET", "/unlock/a/b", "", {}, false},
      {"GET", "/help/", "help_site", {}, true},
      {"GET", "/help/reference/security", "help_site", {{"path", "reference/security"}}, true},
      {"HEAD", "/api/transactions", "list_transactions", {}, true},
      {"GET", "/api/transactionsx", "", {}, false},
      {"GET", "", "", {}, false},
  };
  for (const auto& k : cases) {
    auto m = r.match(k.method, k.path);
    // route is null when nothing matched, so it is tested before the endpoint is read. HEAD finds
    // the GET route.
    EXPECT_EQ(m.route ? m.route->endpoint : "", k.endpoint) << k.method << " " << k.path;
    EXPECT_EQ(m.params, k.params) << k.method << " " << k.path;
    EXPECT_EQ(m.path_known, k.path_known) << k.method << " " << k.path;
  }
}

}  // namespace
}  // namespace quilby
