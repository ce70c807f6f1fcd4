/*
 * Builds request handlers as closures over a kind's descriptor or over domain functions, so one
 * factory serves several kinds. On a request, the handler reads ids, filters or the body first,
 * then enters get_db to run the domain function, and shapes the answer once that returns. Input
 * refused while reading therefore never reaches the database. The factories run once per route and
 * the closures once per request, so whatever a closure refers to must outlive the factory call.
 */
#include "documents/document_routes.h"

#include "books/dates.h"
#include "books/money.h"
#include "documents/document_balance.h"
#include "documents/document_header.h"
#include "documents/document_list.h"
#include "documents/document_parties.h"
#include "documents/document_rows.h"
#include "ledger/json_body.h"
#include "vault/get_db.h"

namespace quilby {

Handler parties_route(std::string_view role) {
  // The closure copies the view, not its characters, so the text behind role must live as long as
  // the handler; a string literal does.
  return [role](Request&) {
    return Answer::json(get_db([&](SQLite::Database& db) { return document_parties(db, role); }));
  };
}

Handler list_route(const DocumentKind& kind) {
  // Holds the descriptor by reference, so kind must not be a temporary or a local of the caller.
  return [&kind](Request& request) {
    const DocumentFilter filter = read_document_filter(request, kind.party_column);
    // Read once per request, so all rows of the answer are judged against the same day.
    const std::string today = today_iso();
    return Answer::json(get_db([&](SQLite::Database& db) { return list_documents(db, kind, filter, today); }));
  };
}

Handler summary_route(const DocumentKind& kind) {
  return [&kind](Request&) {
    const std::string today = today_iso();
    return Answer::json(get_db([&](SQLite::Database& db) { return documents_summary(db, kind, today); }));
  };
}

Handler detail_route(std::function<Json(SQLite::Database&, std::int64_t id, const std::string& today)> detail) {
  return [detail = std::move(detail)](Request& request) {
    const std::int64_t id = request.int_param("id");
    const std::string today = today_iso();
    return Answer::json(get_db([&](SQLite::Database& db) { return detail(db, id, today); }));
  };
}

Handler update_route(DraftInput (*read)(const Json&),
                     void (*update)(SQLite::Database&, std::int64_t, const DraftInput&)) {
  return [read, update](Request& request) {
    const std::int64_t id = request.int_param("id");
    // Read before get_db, so a body that is refused here leaves the draft untouched.
    const DraftInput input = read(object_body(request));
    get_db([&](SQLite::Database& db) { update(db, id, input); });
    return Answer::success();
  };
}

Handler delete_route(void (*remove)(SQLite::Database&, std::int64_t)) {
  return [remove](Request& request) {
    const std::int64_t id = request.int_param("id");
    get_db([&](SQLite::Database& db) { remove(db, id); });
    return Answer::success();
  };
}

Handler post_route(std::int64_t (*post)(SQLite::Database&, std::int64_t)) {
  return [post](Request& request) {
    const std::int64_t id = request.int_param("id");
    const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return post(db, id); });
    return Answer::success({{"txn_id", txn_id}});
  };
}

// The body's date when it is a readable one, else today: a void is never refused for its date.
Handler void_route(std::int64_t (*void_document)(SQLite::Database&, std::int64_t, const std::string& date)) {
  return [void_document](Request& request) {
    const std::int64_t id = request.int_param("id");
    const std::string date = void_date(request.json());
    const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return void_document(db, id, date); });
    return Answer::success({{"txn_id", txn_id}});
  };
}

Handler payment_route(RecordedPayment (*pay)(SQLite::Database&, std::int64_t, const PaymentInput&)) {
  return [pay](Request& request) {
    const std::int64_t id = request.int_param("id");
    // A date or amount that makes no payment does not throw here: it travels in input.refusal, and
    // pay has to raise it once it knows the document's state.
    const PaymentInput input = read_payment_body(object_body(request));
    const RecordedPayment paid = get_db([&](SQLite::Database& db) { return pay(db, id, input); });
    return Answer::success(
        {{"txn_id", paid.txn_id}, {"status", paid.status}, {"amount_paid", from_cents(paid.amount_paid)}});
  };
}

Handler delete_payment_route(void (*remove)(SQLite::Database&, std::int64_t, std::int64_t)) {
  return [remove](Request& request) {
    const std::int64_t id = request.int_param("id");
    // Both ids are passed on, so that the payment can be checked against the document it is said
    // to belong to.
    const std::int64_t payment = request.int_param("pid");
    get_db([&](SQLite::Database& db) { remove(db, id, payment); });
    return Answer::success();
  };
}

}  // namespace quilby
