/*
 * Binds the paths of the journal, the closing date and the audit log to their handlers, and gives
 * the request pipeline a way to ask for the closing date. The hook opens its own get_db call each
 * time it runs, so it reports the date stored at that moment.
 */
#include "ledger/journal_routes.h"

#include <SQLiteCpp/Database.h>

#include "ledger/book_close.h"
#include "ledger/journal_handlers.h"
#include "shell/pipeline_hooks.h"
#include "vault/get_db.h"

namespace quilby {

void register_journal_routes(Router& r) {
  r.get("/api/transactions",                     "list_transactions",   detail::list_transactions);
  r.post("/api/transactions",                    "create_transaction",  detail::create_transaction);
  r.put("/api/transactions/<int:id>",            "update_transaction",  detail::update_transaction);
  r.del("/api/transactions/<int:id>",            "delete_transaction",  detail::delete_transaction);
  r.patch("/api/transactions/<int:id>/segment",  "transaction_segment", detail::change_transaction_segment);
  r.get("/api/book-close",                       "get_book_close",      detail::get_book_close);
  r.post("/api/book-close",                      "set_book_close",      detail::set_book_close);
  r.get("/api/audit-log",                        "list_audit_log",      detail::list_audit_log);
  r.get("/api/audit-log/entities",               "audit_log_entities",  detail::list_audit_entities);
  r.get("/api/audit-log/<int:id>",               "audit_log_row",       detail::get_audit_row);
}

void install_journal_hooks() {
  pipeline_hooks().closed_through = []() -> std::optional<std::string> {
    try {
      // closed_through already turns a failed read into ''; the catch below covers what get_db
      // itself throws, so the hook yields no date instead of an error.
      std::string through = get_db([](SQLite::Database& db) { return closed_through(db); });
      // The pipeline is told "no date" by nullopt, so the stored '' of open books is translated
      // here.
      if (through.empty()) return std::nullopt;
      return through;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
}

}  // namespace quilby
