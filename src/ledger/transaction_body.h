#pragma once
// Reading the body of a transaction create or change request into native
// values: every check that needs no database, in the order the user sees its
// sentences. Pure functions, safe from any thread.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "ledger/posting.h"

namespace quilby {

struct EntryInput {
  std::string date{};  // canonical
  std::string description{};
  std::string reference{};
  std::string notes{};
  std::string property_tag{};
  bool batch_id_given = false;          // the body has the key batch_id
  std::optional<std::string> batch_id{};  // null and '' clear it
  std::vector<PostingLine> lines{};       // empty lines already dropped
};

// Refuses (400) with the first failing rule: the body, the date, the
// description, each line's account and amounts, then the line count and balance.
EntryInput read_entry_body(const Json& body);

// A request value as the messages show it: text in single quotes, else as JSON.
std::string shown_value(const Json& value);

}  // namespace quilby
