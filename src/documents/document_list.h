#pragma once
// The query of a document list (invoices, bills and the like): the status,
// party, date range, search and limit parameters read from the request, and
// the SQL conditions they become over the document's own table. Reading is
// pure; the conditions bind every value, so no request text reaches the SQL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "shell/http.h"

namespace quilby {

struct DocumentFilter {
  std::string status{};                  // trimmed and lower-cased; '' for none
  std::optional<std::int64_t> party_id{};  // absent, 0 or not a whole number: none
  std::optional<std::string> start{};
  std::optional<std::string> end{};
  std::optional<std::string> search{};
  int limit = 200;
  bool overdue_only() const { return status == "overdue"; }
};

DocumentFilter read_document_filter(const Request& request, std::string_view party_key);

// Column names of the listed table (alias d) and of its party (alias p).
struct DocumentColumns {
  std::string_view party;   // "d.vendor_id"
  std::string_view date;    // "d.bill_date"
  std::string_view number;  // "d.bill_number"
};

// " WHERE ..." (or '') for the filter; "overdue" adds no condition, the
// caller keeps the overdue rows after the limit.
struct DocumentConditions {
  std::string sql{};
  std::vector<std::string> texts{};  // bound in order after the party id
  std::optional<std::int64_t> party_id{};
  void bind(SQLite::Statement& statement) const;  // binds ?1.. in the order of sql
};

DocumentConditions document_conditions(const DocumentFilter& filter, const DocumentColumns& columns);

}  // namespace quilby
