#pragma once
// The one balance rule of every document that is paid: what is still owed is
// the total less what was paid and credited, and nothing on a void document.
// Pure functions, safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_kinds.h"

namespace quilby {

Cents document_balance(std::string_view status, Cents total, Cents paid, Cents credited = 0);

// The open amount over the row `alias` of the kind's table, as SQL: total
// less paid (less credited where the kind is credited). Callers filter void
// rows themselves, as their status conditions already do.
std::string balance_sql(const DocumentKind& kind, std::string_view alias);

// Paid (and credited) amounts summed again from their rows; an open or paid
// document becomes paid when they reach a positive total, else open. Call
// inside the caller's transaction.
void recalc_document(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);

// {outstanding, overdue (due before `today`), draft} in dollars, over the
// kind's open documents with something owed and its drafts' totals. Call
// inside the caller's transaction.
Json documents_summary(SQLite::Database& db, const DocumentKind& kind, const std::string& today);

}  // namespace quilby
