#pragma once
// The row objects the document screens read, one form for every posted kind
// (invoices, bills): the filtered list and one document with its lines and
// payments. Call inside the caller's transaction.

#include <cstdint>
#include <functional>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/json.h"
#include "documents/document_kinds.h"
#include "documents/document_list.h"

namespace quilby {

// Every column of the kind's table, the party's name ("customer_name" beside
// customer_id), then balance_cents and in dollars total, subtotal (kinds with
// one), amount_paid, amount_credited (kinds with credits) and balance, and
// derived_status with overdue judged against `today`. `where_and_order`
// completes the query over the table (alias d) and `bind` binds its values.
Json document_rows(SQLite::Database& db, const DocumentKind& kind, const std::string& where_and_order,
                   const std::function<void(SQLite::Statement&)>& bind, const std::string& today);

// Newest document date first, then newest id, at most the filter's limit;
// the "overdue" filter keeps, after the limit, the rows that derive to overdue.
Json list_documents(SQLite::Database& db, const DocumentKind& kind, const DocumentFilter& filter,
                    const std::string& today);

// The row object with its lines and payments; 404 "{Label} not found.".
Json document_detail(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const std::string& today);

}  // namespace quilby
