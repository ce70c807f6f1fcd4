/*
 * Finds the route for a method and path. Routes are tried in the order they were added and the
 * first match wins, so a specific pattern must be added before a broader one that also covers its
 * paths. Parameters are extracted as text during matching.
 */
#include "shell/router.h"

#include <cctype>
#include <string_view>

namespace quilby {

namespace {

// "/a/b" gives "a" and "b", "/a/" gives "a" and "", so a trailing slash matters. The views point
// into the argument's text and must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 1;  // paths begin with "/"
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Length is not limited, so a number can pass here and still overflow in int_param.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Matches one pattern against a path, filling params on success.
bool matches(const std::string& pattern, const std::string& path, std::map<std::string, std::string>& params) {
  if (path.empty() || path[0] != '/') return false;
  auto want = split_path(pattern);
  auto have = split_path(path);
  std::map<std::string, std::string> found;
  for (size_t i = 0; i < want.size(); ++i) {
    std::string_view w = want[i];
    bool is_var = w.size() > 2 && w.front() == '<' && w.back() == '>';
    if (!is_var) {
      if (i >= have.size() || have[i] != w) return false;
      continue;
    }
    // "<int:id>" splits into kind "int" and name "id"; "<name>" has an empty kind and takes any
    // non-empty segment.
    std::string_view declared = w.substr(1, w.size() - 2);
    std::string_view kind;
    if (auto colon = declared.find(':'); colon != std::string_view::npos) {
      kind = declared.substr(0, colon);
      declared = declared.substr(colon + 1);
    }
    if (kind == "path") {
      // The rest of the path, slashes included; it may not be empty.
      if (i >= have.size()) return false;
      // The view points into path, so the pointer difference is its position. For
      // "/static/<path:file>" and "/static/css/a.css" it is 8, giving "css/a.css".
      size_t offset = static_cast<size_t>(have[i].data() - path.data());
      std::string rest = path.substr(offset);
      if (rest.empty()) return false;
      found[std::string(declared)] = rest;
      params = std::move(found);
      return true;
    }
    if (i >= have.size() || have[i].empty()) return false;
    if (kind == "int" && !all_digits(have[i])) return false;
    found[std::string(declared)] = std::string(have[i]);
  }
  // The loop covers the pattern's segments only; this rejects a longer path.
  if (want.size() != have.size()) return false;
  params = std::move(found);
  return true;
}

}  // namespace

void Router::get(const std::string& p, const std::string& e, Handler h, Access a) { add({"GET", p, e, a, std::move(h)}); }
void Router::post(const std::string& p, const std::string& e, Handler h, Access a) { add({"POST", p, e, a, std::move(h)}); }
void Router::put(const std::string& p, const std::string& e, Handler h, Access a) { add({"PUT", p, e, a, std::move(h)}); }
void Router::patch(const std::string& p, const std::string& e, Handler h, Access a) { add({"PATCH", p, e, a, std::move(h)}); }
void Router::del(const std::string& p, const std::string& e, Handler h, Access a) { add({"DELETE", p, e, a, std::move(h)}); }

void Router::add(Route route) { routes_.push_back(std::move(route)); }

Router::Match Router::match(const std::string& method, const std::string& path) const {
  Match result;
  // HEAD is served by the GET route of the same path.
  const std::string& wanted = method == "HEAD" ? std::string("GET") : method;
  for (const auto& route : routes_) {
    std::map<std::string, std::string> params;
    if (!matches(route.pattern, path, params)) continue;
    // Remembered even if the method differs, while the search goes on.
    result.path_known = true;
    if (route.method == wanted) {
      // Points into routes_, so adding a route afterwards may invalidate it.
      result.route = &route;
      result.params = std::move(params);
      return result;
    }
  }
  return result;
}

}  // namespace quilby
