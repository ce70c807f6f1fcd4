#pragma once
// The route handlers the posted kinds (invoices, bills, vendor credits)
// share: each reads the request at the edge, calls the kind's domain function
// inside get_db and answers the same shape for every kind. A kind's route
// table registers these beside its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/document_kinds.h"
#include "documents/document_lines.h"
#include "documents/document_payments.h"
#include "documents/payment_flow.h"
#include "shell/router.h"

namespace quilby {

// The active payees offered as the party (`role`: "customer", "vendor").
Handler parties_route(std::string_view role);
// The filtered list, newest first; the filter's party is the kind's party column.
Handler list_route(const DocumentKind& kind);
// {outstanding, overdue, draft} in dollars.
Handler summary_route(const DocumentKind& kind);
// One document as `detail` reads it on today's date.
Handler detail_route(std::function<Json(SQLite::Database&, std::int64_t id, const std::string& today)> detail);

// Replaces the draft <id> with the body `read` reads: {success}.
Handler update_route(DraftInput (*read)(const Json&),
                     void (*update)(SQLite::Database&, std::int64_t, const DraftInput&));
// Deletes the draft <id>: {success}.
Handler delete_route(void (*remove)(SQLite::Database&, std::int64_t));
// Posts the draft <id>: {success, txn_id}.
Handler post_route(std::int64_t (*post)(SQLite::Database&, std::int64_t));
// Voids <id> on the body's date, today when it gives none readable: {success, txn_id}.
Handler void_route(std::int64_t (*void_document)(SQLite::Database&, std::int64_t, const std::string& date));
// Records the payment the body describes against <id>: {success, txn_id, status, amount_paid}.
Handler payment_route(RecordedPayment (*pay)(SQLite::Database&, std::int64_t, const PaymentInput&));
// Removes payment <pid> of <id>: {success}.
Handler delete_payment_route(void (*remove)(SQLite::Database&, std::int64_t, std::int64_t));

}  // namespace quilby
