#include <SQLiteCpp/Database.h>

#include "base/refusal.h"
#include "ledger/audit_log.h"
#include "ledger/journal_handlers.h"
#include "ledger/list_limit.h"
#include "vault/get_db.h"

namespace quilby::detail {

Answer list_audit_log(Request& request) {
  const int limit = list_limit(request.query_value("limit"));
  return Answer::json(get_db([&](SQLite::Database& db) { return list_audit_rows(db, limit); }));
}

Answer get_audit_row(Request& request) {
  const std::int64_t id = request.int_param("id");
  std::optional<Json> row = get_db([&](SQLite::Database& db) { return find_audit_row(db, id); });
  if (!row) throw not_found("Not found");
  return Answer::json(*row);
}

}  // namespace quilby::detail
