/*
 * Collapses rows that share a batch_id into one display row. A first pass gathers the indexes of
 * each batch, and a second walks the rows in order and emits a batch at its first member, so the
 * input order decides both the position and the row that supplies the other fields.
 */
#include "ledger/batches.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "base/columns.h"
#include "base/text.h"
#include "books/money.h"

namespace quilby {

namespace {

constexpr std::array<const char*, 4> SUMMED_FIELDS{"amount", "total_amount", "bank_delta", "account_delta"};

// Without a separator, find returns npos and substr keeps the whole text. "Acme — rent" gives
// "Acme".
std::string trimmed_head(const std::string& description) {
  return std::string(trimmed(std::string_view(description).substr(0, description.find(BATCH_SEPARATOR))));
}

std::optional<std::string> batch_of(const Json& row) {
  auto it = row.find("batch_id");
  if (it == row.end() || it->is_null()) return std::nullopt;
  // A numeric id becomes its text, so 7 and "7" fall into the same batch.
  std::string id = it->is_string() ? it->get<std::string>() : it->dump();
  if (id.empty()) return std::nullopt;
  return id;
}

std::string text_of(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Summing in cents keeps the total to two decimals without drift.
Cents cents_of(const Json& value) { return static_cast<Cents>(std::llround(value.get<double>() * 100.0)); }

Json grouped(const Json& rows, const std::vector<std::size_t>& members) {
  // Starts as a copy of the newest member, so members must not be empty.
  Json group = rows[members.front()];
  Json ids = Json::array();
  for (std::size_t index : members) ids.push_back(rows[index].value("id", Json()));
  for (const char* field : SUMMED_FIELDS) {
    // Stays unset when no member carries a number, so the group does not gain a zero field. Values
    // 0.1 and 0.2 add up as 10 and 20 cents, giving 0.3.
    std::optional<Cents> sum;
    for (std::size_t index : members) {
      auto it = rows[index].find(field);
      if (it != rows[index].end() && it->is_number()) sum = sum.value_or(0) + cents_of(*it);
    }
    if (sum) group[field] = from_cents(*sum);
  }
  // A batch with one row keeps its own description and tag.
  if (members.size() >= 2) {
    std::vector<std::string> descriptions;
    std::optional<std::string> tag;
    bool mixed = false;
    for (std::size_t index : members) {
      descriptions.push_back(text_of(rows[index], "description"));
      const std::string member_tag = text_of(rows[index], "property_tag");
      // A missing tag counts as "", so one tagged and one untagged member give "Multiple".
      if (tag && *tag != member_tag) mixed = true;
      tag = member_tag;
    }
    group["description"] = batch_label(descriptions, members.size());
    group["property_tag"] = mixed ? std::string("Multiple") : *tag;
  }
  group["entry_count"] = members.size();
  group["ids"] = ids;
  return group;
}

}  // namespace

std::string batch_label(const std::vector<std::string>& descriptions, std::size_t count) {
  std::optional<std::string> head;
  bool same = !descriptions.empty();
  for (const std::string& description : descriptions) {
    const std::string this_head = trimmed_head(description);
    // Comparing neighbours is enough, because one difference clears the flag for good.
    if (head && *head != this_head) same = false;
    head = this_head;
  }
  // An empty list leaves same false, so head is read only once it has been set.
  const std::string shown = same && !head->empty() ? *head : std::string("Deposit");
  return shown + " (" + std::to_string(count) + " entries)";
}

Json group_batch_rows(const Json& rows) {
  // Each batch's member indexes, in row order, and the place of its newest row.
  std::map<std::string, std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto batch = batch_of(rows[i])) members[*batch].push_back(i);
  }
  Json result = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto batch = batch_of(rows[i]);
    if (!batch) {
      result.push_back(rows[i]);
    } else if (const auto& indexes = members.at(*batch); indexes.front() == i) {
      result.push_back(grouped(rows, indexes));
    }
  }
  return result;
}

}  // namespace quilby
