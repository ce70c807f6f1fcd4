// Reading the body of an import's execute request at the edge: the rows as
// the user reviewed them and the decision for every account name. Pure.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "io/import_execute.h"

namespace quilby {

struct ImportRequest {
  std::vector<ReviewedRow> rows;
  std::map<std::string, NameDecision> decisions;
  std::vector<StatementChoice> statements;  // optional `statements`: [{split, key}]
};

// Refuses (400) "Invalid import request (rows/mapping missing)." when the
// body is not an object, `rows` not an array or `mapping` not an object, and
// a new account of a type that is not one of the five classes, and
// `statements` that is not a list of objects with the texts `split` and `key`. The rows point
// into `body`, which must outlive the request read from it.
ImportRequest read_import_request(const Json& body);

}  // namespace quilby
