// The route table: every route is declared once with its method, path
// pattern, endpoint name and whether it passes the unlock gate. Patterns use
// <name> (one segment), <int:name> (digits) and <path:name> (the rest).
// Routes are registered at start-up, before serving; matching is read-only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/http.h"

namespace quilby {

using Handler = std::function<Answer(Request&)>;

enum class Access { Private, Public };

struct Route {
  std::string method;
  std::string pattern;
  std::string endpoint;
  Access access;
  Handler handler;
};

class Router {
 public:
  void get(const std::string& pattern, const std::string& endpoint, Handler h, Access a = Access::Private);
  void post(const std::string& pattern, const std::string& endpoint, Handler h, Access a = Access::Private);
  void put(const std::string& pattern, const std::string& endpoint, Handler h, Access a = Access::Private);
  void patch(const std::string& pattern, const std::string& endpoint, Handler h, Access a = Access::Private);
  void del(const std::string& pattern, const std::string& endpoint, Handler h, Access a = Access::Private);
  void add(Route route);

  struct Match {
    const Route* route = nullptr;         // null: no route for this method and path
    bool path_known = false;              // some method serves this path (405 rather than 404)
    std::map<std::string, std::string> params;
  };
  Match match(const std::string& method, const std::string& path) const;

  const std::vector<Route>& routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

}  // namespace quilby
