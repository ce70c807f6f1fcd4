/*
 * Answers two GET routes with CSV attachments. Both handlers pass their answer through
 * csv_download for the headers, but the journal is produced piece by piece through streamed_answer
 * while the chart is built whole in one get_db call.
 */
#include "io/export_routes.h"

#include <memory>

#include "books/dates.h"
#include "io/journal_export.h"
#include "vault/get_db.h"
#include "vault/streamed_answer.h"

namespace quilby {
namespace {

Answer csv_download(Answer answer, const std::string& file_name) {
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

// Streamed a run of entries at a time.
Answer export_transactions(Request& request) {
  // Shared ownership keeps the parts alive in the callback after this handler returns, and each
  // call goes on with the same object. The date bounds are read here, while the request is at
  // hand.
  auto parts = std::make_shared<JournalParts>(bound(request, "start"), bound(request, "end"));
  return csv_download(
      streamed_answer([parts](SQLite::Database& db, std::string& out) { return parts->next(db, out); }),
      "transactions_" + today_iso() + ".csv");
}

Answer export_chart(Request&) {
  return csv_download(Answer::text(get_db([](SQLite::Database& db) { return chart_csv(db); })),
                      "chart_of_accounts.csv");
}

}  // namespace

void register_export_routes(Router& r) {
  r.get("/api/export/transactions",      "export_transactions",      export_transactions);
  r.get("/api/export/chart-of-accounts", "export_chart_of_accounts", export_chart);
}

}  // namespace quilby
