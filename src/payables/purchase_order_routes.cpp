/*
 * Translates purchase order requests into calls on the order functions, and their results into
 * answers. Handlers take ids, query values and bodies from the request first, then do the database
 * work in one get_db call, so a body that cannot be read is refused before the database is
 * touched. Reads answer with plain JSON, changes with a success answer, and the print route with a
 * rendered page.
 */
#include "payables/purchase_order_routes.h"

#include <cctype>

#include "base/json_fields.h"
#include "base/text.h"
#include "payables/purchase_order_records.h"
#include "payables/purchase_orders.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

Answer list_pos(Request& request) {
  std::string status = trimmed(request.query_value("status").value_or(""));
  // list_purchase_orders compares the status exactly, so an Open sent with capitals or spaces
  // around it must become open to filter. The cast to unsigned char is needed because tolower is
  // undefined for negative char values.
  for (char& c : status) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A missing or unreadable vendor_id becomes 0, which lists the orders of every vendor.
  const std::int64_t vendor = parse_whole_number(request.query_value("vendor_id").value_or("")).value_or(0);
  return Answer::json(get_db([&](SQLite::Database& db) { return list_purchase_orders(db, status, vendor); }));
}

// create_purchase_order checks the number again when the order is saved, because the one given
// here may have been taken by then.
Answer po_next_number(Request&) {
  const std::string number = get_db([](SQLite::Database& db) { return next_po_number(db); });
  return Answer::json({{"po_number", number}});
}

Answer get_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return purchase_order_detail(db, id); }));
}

Answer create_po(Request& request) {
  const PurchaseOrderInput input = read_purchase_order_body(request.body_json());
  const NumberedDocument created = get_db([&](SQLite::Database& db) { return create_purchase_order(db, input); });
  // The number goes back as well, since it is generated when the request left it empty.
  return Answer::success({{"id", created.id}, {"po_number", created.number}});
}

Answer update_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  const PurchaseOrderInput input = read_purchase_order_body(request.body_json());
  get_db([&](SQLite::Database& db) { update_purchase_order(db, id, input); });
  return Answer::success();
}

Answer delete_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_purchase_order(db, id); });
  return Answer::success();
}

Answer cancel_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { cancel_purchase_order(db, id); });
  return Answer::success();
}

Answer convert_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  // A missing or unusable bill date or terms does not stop the conversion: read_conversion_body
  // falls back to its defaults.
  const ConversionInput input = read_conversion_body(request.body_json());
  const std::int64_t bill_id = get_db([&](SQLite::Database& db) { return convert_purchase_order(db, id, input); });
  return Answer::success({{"bill_id", bill_id}});
}

Answer print_po(Request& request) {
  const std::int64_t id = request.int_param("id");
  const auto values = get_db([&](SQLite::Database& db) { return purchase_order_print_values(db, id); });
  // An unknown order gets plain text here, not a JSON refusal, as this address serves a page.
  if (!values) return Answer::text("Purchase order not found", 404);
  return render_page("po_print.html", *values);
}

}  // namespace

void register_purchase_order_routes(Router& r) {
  r.get("/api/purchase-orders",                    "list_pos",       list_pos);
  r.get("/api/purchase-orders/next-number",        "po_next_number", po_next_number);
  r.get("/api/purchase-orders/<int:id>",           "get_po",         get_po);
  r.post("/api/purchase-orders",                   "create_po",      create_po);
  r.put("/api/purchase-orders/<int:id>",           "update_po",      update_po);
  r.del("/api/purchase-orders/<int:id>",           "delete_po",      delete_po);
  r.post("/api/purchase-orders/<int:id>/cancel",   "cancel_po",      cancel_po);
  r.post("/api/purchase-orders/<int:id>/convert",  "convert_po",     convert_po);
  r.get("/purchase-orders/<int:id>/print",         "print_po",       print_po);
}

}  // namespace quilby
