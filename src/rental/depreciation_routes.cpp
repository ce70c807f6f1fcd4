/*
 * Answers the web requests for depreciation: listing, editing items, recording an item's cost in
 * the ledger and posting a year. Handlers that take a body read and check it before calling
 * get_db, then do their database work in a single get_db call and shape the answer from what it
 * returns. Registration ties each handler to its method and path.
 */
#include "rental/depreciation_routes.h"

#include <string>
#include <utility>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/json_body.h"
#include "rental/depreciation_books.h"
#include "rental/depreciation_items.h"
#include "rental/depreciation_posting.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// Years that make a calendar date of four digits.
std::optional<int> tax_year(std::optional<std::int64_t> value) {
  // The range is tested on the 64-bit value, before the narrowing cast could change it. 1000 and
  // 9999 pass; 999 and 10000 do not.
  if (!value || *value < 1000 || *value > 9999) return std::nullopt;
  return static_cast<int>(*value);
}

// An absent, unreadable or out-of-range year is not refused but falls back to last year: "abc"
// asked during 2025 lists 2024.
int listed_year(const Request& request) {
  const auto asked = request.query_value("year");
  if (auto year = tax_year(asked ? parse_whole_number(*asked) : std::nullopt)) return *year;
  return current_year() - 1;
}

Answer list_depreciation(Request& request) {
  const int year = listed_year(request);
  return Answer::json(get_db([&](SQLite::Database& db) {
    Json items = list_depreciation_items(db, year);
    // Works on the rows the listing has just built, so it has to run after the listing and before
    // they are moved into the answer.
    mark_items_on_books(db, items);
    return Json{{"year", year},
                {"items", std::move(items)},
                {"kinds", asset_kinds_json()},
                {"posted", list_depreciation_postings(db, year)}};
  }));
}

Answer create_item(Request& request) {
  // The body is checked outside get_db, so a bad one is refused without taking the database lock.
  const DepreciationItemInput item = read_depreciation_item(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_depreciation_item(db, item); });
  return Answer::success({{"id", id}});
}

Answer replace_item(Request& request) {
  const std::int64_t id = request.int_param("id");
  const DepreciationItemInput item = read_depreciation_item(object_body(request));
  get_db([&](SQLite::Database& db) { replace_depreciation_item(db, id, item); });
  return Answer::success();
}

Answer delete_item(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_depreciation_item(db, id); });
  return Answer::success();
}

Answer record_on_books(Request& request) {
  const std::int64_t id = request.int_param("id");
  const BooksEntryInput input = read_books_entry(object_body(request));
  // The id here is that of the ledger entry, not of the item, and is answered under its own name.
  const std::int64_t entry = get_db([&](SQLite::Database& db) { return record_item_on_books(db, id, input); });
  return Answer::success({{"transaction_id", entry}});
}

Answer post_year(Request& request) {
  const Json body = object_body(request);
  const auto value = body.find("year");
  // Posting writes to the ledger, so unlike the listing it refuses a missing or unusable year and
  // does not assume one.
  const auto year = tax_year(value == body.end() ? std::nullopt : whole_number(*value));
  if (!year) throw bad_request("Which tax year?");
  std::optional<std::string> tag;
  // A missing, null or blank tag leaves `tag` unset, which posts every property that has
  // depreciation in the year.
  if (auto it = body.find("property_tag"); it != body.end() && !it->is_null()) {
    // Any other value is taken as its text: it names one property (likely none), never all of them.
    std::string text = trimmed(it->is_string() ? it->get_ref<const std::string&>() : it->dump());
    if (!text.empty()) tag = std::move(text);
  }

  const DepreciationPostingResult result =
      get_db([&](SQLite::Database& db) { return post_depreciation_year(db, *year, tag); });
  Json posted = Json::array();
  for (const PostedDepreciation& p : result.posted) {
    posted.push_back({{"property_tag", p.property_tag}, {"amount", from_cents(p.amount_cents)}, {"transaction_id", p.transaction_id}});
  }
  // `errors` is always empty: a property that fails ends the whole run with an exception, so there
  // are no partial failures to list. Properties skipped because of a marker are reported in
  // `already_posted`.
  return Answer::success(
      {{"year", *year}, {"posted", posted}, {"already_posted", result.already_posted}, {"errors", Json::array()}});
}

}  // namespace

void register_depreciation_routes(Router& r) {
  r.get("/api/depreciation",                "list_depreciation",        list_depreciation);
  r.post("/api/depreciation",               "create_depreciation_item", create_item);
  // The fixed word cannot be mistaken for an item id, since the id routes take an integer there.
  r.post("/api/depreciation/post",          "post_depreciation",        post_year);
  r.put("/api/depreciation/<int:id>",       "update_depreciation_item", replace_item);
  r.del("/api/depreciation/<int:id>",       "delete_depreciation_item", delete_item);
  r.post("/api/depreciation/<int:id>/books", "record_depreciation_cost", record_on_books);
}

}  // namespace quilby
