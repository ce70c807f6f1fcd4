/*
 * Answers the two closing-date requests: the body's JSON types are checked before get_db is
 * entered, while close_books judges the date itself.
 */
#include <SQLiteCpp/Database.h>

#include "base/refusal.h"
#include "ledger/book_close.h"
#include "ledger/journal_handlers.h"
#include "ledger/json_body.h"
#include "ledger/transaction_body.h"
#include "vault/get_db.h"

namespace quilby::detail {

Answer get_book_close(Request&) {
  const BookClose close = get_db([](SQLite::Database& db) { return read_book_close(db); });
  return Answer::json({{"closed_through", close.closed_through}, {"note", close.note}, {"updated_at", close.updated_at}});
}

Answer set_book_close(Request& request) {
  const Json body = object_body(request);
  const Json date = body.value("closed_through", Json());
  const Json note = body.value("note", Json());
  // A missing key and an explicit null both arrive as null and later become '', which reopens the
  // books. A number or a list is refused here because get<std::string>() below would throw on it.
  if (!date.is_null() && !date.is_string()) {
    throw bad_request("Invalid date " + shown_value(date) + " — expected YYYY-MM-DD.");
  }
  if (!note.is_null() && !note.is_string()) throw bad_request("A note must be text.");
  const std::string through = get_db([&](SQLite::Database& db) {
    return close_books(db, date.is_null() ? "" : date.get<std::string>(), note.is_null() ? "" : note.get<std::string>());
  });
  return Answer::success({{"closed_through", through}});
}

}  // namespace quilby::detail
