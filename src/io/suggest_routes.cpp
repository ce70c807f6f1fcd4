/*
 * Answers GET /api/suggest by tidying the query values, running the suggestion on the database
 * that get_db supplies and returning the winner as JSON, or an empty object when nothing is found.
 */
#include "io/suggest_routes.h"

#include <algorithm>
#include <cctype>

#include "io/suggest.h"
#include "io/text_tools.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

std::string lower_ascii(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// An empty text is answered without opening the books.
Answer suggest_account(Request& request) {
  const std::string text(detail::trim(request.query_value("text").value_or("")));
  if (text.empty()) return Answer::json(Json::object());
  std::string kind = lower_ascii(std::string(detail::trim(request.query_value("kind").value_or(""))));
  // Only a missing kind gets the default; an unknown one finds no history and yields the empty
  // object.
  if (kind.empty()) kind = "expense";
  const std::optional<Suggestion> found =
      get_db([&](SQLite::Database& db) { return suggest_from_db(db, text, kind); });
  if (!found) return Answer::json(Json::object());
  return Answer::json({{"account_id", found->account_id},
                       {"property_tag", found->property_tag},
                       {"score", found->score},
                       {"matches", found->matches}});
}

}  // namespace

void register_suggest_routes(Router& r) {
  r.get("/api/suggest",  "suggest_account",  suggest_account);
}

}  // namespace quilby
