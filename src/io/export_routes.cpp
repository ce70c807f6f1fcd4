#include "io/export_routes.h"

#include <memory>

#include "books/dates.h"
#include "io/journal_export.h"
#include "vault/get_db.h"
#include "vault/session_binding.h"

namespace quilby {
namespace {

Answer csv_download(std::string body, const std::string& file_name) {
  Answer answer = Answer::text(std::move(body));
  answer.content_type = "text/csv; charset=utf-8";
  answer.set_header("Content-Disposition", "attachment; filename=\"" + file_name + "\"");
  return answer;
}

// An empty bound is no bound.
std::optional<std::string> bound(const Request& request, const char* name) {
  std::optional<std::string> value = request.query_value(name);
  if (value && value->empty()) value.reset();
  return value;
}

// Streamed a run of entries at a time; each run takes the lock afresh and
// stops the download if the books were locked or changed company meanwhile.
Answer export_transactions(Request& request) {
  auto parts = std::make_shared<JournalParts>(bound(request, "start"), bound(request, "end"));
  std::string first;
  bool more = false;
  const std::int64_t generation = get_db([&](SQLite::Database& db) {
    more = parts->next(db, first);
    return unlock_generation();
  });
  Answer answer = csv_download(std::move(first), "transactions_" + today_iso() + ".csv");
  if (more) {
    answer.more_body = [parts, generation](std::string& out) {
      return get_db([&](SQLite::Database& db) {
        if (unlock_generation() != generation) throw StaleSessionError();
        return parts->next(db, out);
      });
    };
  }
  return answer;
}

Answer export_chart(Request&) {
  return csv_download(get_db([](SQLite::Database& db) { return chart_csv(db); }), "chart_of_accounts.csv");
}

}  // namespace

void register_export_routes(Router& r) {
  r.get("/api/export/transactions",      "export_transactions",      export_transactions);
  r.get("/api/export/chart-of-accounts", "export_chart_of_accounts", export_chart);
}

}  // namespace quilby
