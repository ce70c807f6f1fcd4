// Requests a route must refuse with 400 before its handler reaches the
// database, run straight through the router.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "shell/router.h"

namespace quilby::test {

// One request and the exact message it must be refused with; the first field only names the case
// in failure output.
struct EdgeCase {
  std::string what;
  std::string method;
  std::string path;
  // A multimap, so a case can send the same query key more than once.
  std::multimap<std::string, std::string> query;
  std::string body;
  std::string error;
};

inline void expect_refused_at_the_edge(const Router& router, const std::vector<EdgeCase>& cases) {
  for (const EdgeCase& c : cases) {
    Router::Match match = router.match(c.method, c.path);
    // A missing route ends the whole function, so later cases are not run.
    ASSERT_NE(match.route, nullptr) << c.what << ": no route for " << c.method << " " << c.path;
    Request request;
    request.method = c.method;
    request.path = c.path;
    request.params = match.params;
    request.query = c.query;
    request.body = c.body;
    try {
      // The handler is called directly, so the refusal arrives here as an exception and not as a
      // response.
      match.route->handler(request);
      ADD_FAILURE() << c.what << ": answered, expected 400 \"" << c.error << "\"";
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400) << c.what << ": " << r.what();
      EXPECT_EQ(std::string(r.what()), c.error) << c.what;
    }
  }
}

}  // namespace quilby::test
