#pragma once
// The closing date that freezes filed periods: reading it, moving it (an
// audited change) and the lookup the request pipeline uses for its 409
// message. Call inside the caller's transaction.

#include <string>

#include <SQLiteCpp/Database.h>

namespace quilby {

struct BookClose {
  std::string closed_through{};  // '' = books open
  std::string note{};
  std::string updated_at{};
};

// Row 1, or '' for each field when it is missing.
BookClose read_book_close(SQLite::Database& db);

// `date` is the request's text: trimmed, '' reopens the books, anything else
// must be an ISO date (400) and is stored canonical. Answers the stored date.
std::string close_books(SQLite::Database& db, const std::string& date, const std::string& note);

// The stored closing date, '' when none or when it cannot be read.
std::string closed_through(SQLite::Database& db) noexcept;

}  // namespace quilby
