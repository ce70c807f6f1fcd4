/*
 * Reads the list parameters of a request into a filter, then turns the filter into a WHERE clause
 * with its values kept apart. The clause and DocumentConditions::bind depend on one shared order:
 * the party id first, then the texts as they were added.
 */
#include "documents/document_list.h"

#include <cctype>

#include "base/json_fields.h"
#include "base/text.h"
#include "ledger/list_limit.h"

namespace quilby {

namespace {

constexpr std::string_view STORED_FILTERS[] = {"draft", "open", "paid", "void"};

std::string lowered(std::string text) {
  // tolower is undefined for negative values, which bytes above 127 can be as plain char, hence
  // the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

DocumentFilter read_document_filter(const Request& request, std::string_view party_key) {
  DocumentFilter filter;
  if (auto status = request.query_value("status")) filter.status = lowered(trimmed(*status));
  if (auto party = request.query_value(std::string(party_key))) {
    auto id = parse_whole_number(*party);
    if (id && *id != 0) filter.party_id = id;
  }
  filter.start = request.query_value("start");
  filter.end = request.query_value("end");
  filter.search = request.query_value("search");
  // An empty search box means no search, not a search for empty text.
  if (filter.search && filter.search->empty()) filter.search.reset();
  filter.limit = list_limit(request.query_value("limit"));
  return filter;
}

void DocumentConditions::bind(SQLite::Statement& statement) const {
  // Indexes advance only for values that are present, which matches the placeholders that
  // document_conditions wrote.
  int index = 1;
  if (party_id) statement.bind(index++, *party_id);
  for (const std::string& text : texts) statement.bind(index++, text);
}

DocumentConditions document_conditions(const DocumentFilter& filter, const DocumentColumns& columns) {
  DocumentConditions out;
  std::vector<std::string> parts;
  for (std::string_view stored : STORED_FILTERS) {
    // A status outside the fixed words adds no condition, so the list is then not narrowed by
    // status.
    if (filter.status == stored) {
      parts.push_back("d.status = '" + std::string(stored) + "'");  // one of the fixed words above
    }
  }
  // This must stay ahead of the other placeholders, because bind gives the party id the first
  // index.
  if (filter.party_id) {
    out.party_id = filter.party_id;
    parts.push_back(std::string(columns.party) + " = ?");
  }
  if (filter.start) {
    parts.push_back(std::string(columns.date) + " >= ?");
    out.texts.push_back(*filter.start);
  }
  if (filter.end) {
    parts.push_back(std::string(columns.date) + " <= ?");
    out.texts.push_back(*filter.end);
  }
  if (filter.search) {
    const std::string like = "%" + *filter.search + "%";
    parts.push_back("(" + std::string(columns.number) + " LIKE ? OR d.memo LIKE ? OR p.name LIKE ?)");
    // One copy for each of the three placeholders in the search condition.
    out.texts.insert(out.texts.end(), {like, like, like});
  }
  for (std::size_t i = 0; i < parts.size(); ++i) out.sql += (i == 0 ? " WHERE " : " AND ") + parts[i];
  return out;
}

}  // namespace quilby
