/*
 * Turns journal requests into ledger calls and their results into JSON. Each handler reads and
 * checks its request before it enters get_db, so malformed input is refused before the ledger work
 * begins. Listing goes from query values to a filter and then to rows, while the writing handlers
 * pass on an id, a parsed body or both. Amounts stay in cents until the JSON is built, where
 * from_cents converts them.
 */
#include <charconv>

#include <SQLiteCpp/Database.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "ledger/journal_handlers.h"
#include "ledger/json_body.h"
#include "ledger/transaction_list.h"
#include "ledger/transactions.h"
#include "vault/get_db.h"

namespace quilby::detail {

namespace {

// An empty query value filters nothing, as an unset one.
std::optional<std::string> query_filter(const Request& request, const char* key) {
  auto value = request.query_value(key);
  if (value && value->empty()) return std::nullopt;
  return value;
}

TransactionFilter read_filter(const Request& request) {
  TransactionFilter filter;
  filter.start = query_filter(request, "start");
  filter.end = query_filter(request, "end");
  filter.limit = list_limit(request.query_value("limit"));
  filter.search = query_filter(request, "search");
  filter.property = query_filter(request, "property");
  // Exactly "1" turns this on; an absent value, "0" or "true" leaves it off.
  filter.untagged_expenses = request.query_value("untagged_expenses") == "1";
  if (auto account = query_filter(request, "account_id")) {
    const std::string text = trimmed(*account);
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The number must use up the whole trimmed text: " 12 " gives 12, while "12a" stops at the
    // letter and is refused. So are a value of blanks alone, which query_filter lets through, and
    // a number too large for 64 bits.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      throw bad_request("Invalid account_id " + shown_value(*account) + ".");
    }
    filter.account_id = id;
  }
  return filter;
}

Json line_json(const ListedLine& line) {
  return {{"id", line.id},
          {"debit", from_cents(line.debit)},
          {"credit", from_cents(line.credit)},
          {"memo", line.memo},
          {"cleared", line.cleared ? 1 : 0},
          {"account_id", line.account_id},
          {"account_code", line.account_code},
          {"account_name", line.account_name},
          {"account_type", line.account_type},
          {"account_is_bank", line.account_is_bank ? 1 : 0},
          {"segment", line.segment}};
}

Json entry_json(const ListedTransaction& entry) {
  Json lines = Json::array();
  for (const ListedLine& line : entry.lines) lines.push_back(line_json(line));
  Json row = {{"id", entry.id},
              {"date", entry.date},
              {"description", entry.description},
              {"reference", entry.reference},
              {"notes", entry.notes},
              {"property_tag", entry.property_tag},
              {"batch_id", entry.batch_id ? Json(*entry.batch_id) : Json()},
              {"total_amount", from_cents(entry.total_amount)},
              {"lines", lines}};
  // Without an account filter both keys are left out, not sent as null the way a missing batch_id
  // is.
  if (entry.running) {
    row["account_delta"] = from_cents(entry.running->delta);
    row["balance"] = from_cents(entry.running->balance);
  }
  return row;
}

}  // namespace

Answer list_transactions(Request& request) {
  const TransactionFilter filter = read_filter(request);
  return Answer::json(get_db([&](SQLite::Database& db) {
    Json rows = Json::array();
    for (const ListedTransaction& entry : quilby::list_transactions(db, filter)) rows.push_back(entry_json(entry));
    return rows;
  }));
}

Answer create_transaction(Request& request) {
  const EntryInput input = read_entry_body(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return quilby::create_transaction(db, input); });
  return Answer::success({{"id", id}});
}

Answer update_transaction(Request& request) {
  const std::int64_t id = request.int_param("id");
  const EntryInput input = read_entry_body(object_body(request));
  get_db([&](SQLite::Database& db) { quilby::update_transaction(db, id, input); });
  return Answer::success();
}

Answer delete_transaction(Request& request) {
  const std::int64_t id = request.int_param("id");
  // The quilby:: prefix is needed here: the handler of the same name in detail hides the ledger
  // function, and neither argument's type leads the lookup back to it.
  get_db([&](SQLite::Database& db) { quilby::delete_transaction(db, id); });
  return Answer::success();
}

Answer change_transaction_segment(Request& request) {
  const std::int64_t id = request.int_param("id");
  const Json body = request.json();
  auto tag = body.find("property_tag");
  // A missing key is refused while null is accepted, so a body that forgets the field cannot clear
  // the Segment by accident.
  if (tag == body.end()) throw bad_request("A property_tag is required.");
  if (!tag->is_null() && !tag->is_string()) throw bad_request("A property_tag must be text.");
  // Null and blank text both become '', which clears the Segment; " Oak " is stored as "Oak".
  const std::string text = tag->is_null() ? std::string() : std::string(trimmed(tag->get_ref<const std::string&>()));
  const SegmentChange change = get_db([&](SQLite::Database& db) { return change_segment(db, id, text); });
  return Answer::success(
      {{"property_tag", change.property_tag}, {"document", change.document ? Json(*change.document) : Json()}});
}

}  // namespace quilby::detail
