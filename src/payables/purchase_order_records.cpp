/*
 * Reads purchase orders from the database in three shapes and writes nothing. existing_po gives a
 * small struct for the code that changes orders. po_objects builds the full JSON, lines and total
 * included, which serves both the list and the detail. The print values start from that same JSON
 * and combine it with the letterhead, the vendor's details and formatted texts.
 */
#include "payables/purchase_order_records.h"

#include <functional>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "documents/printed_money.h"
#include "ledger/payee_address.h"
#include "ledger/payees.h"
#include "settings/display_dates.h"
#include "settings/letterhead.h"

namespace quilby {

namespace {

// Callers append their WHERE and ORDER BY to this text, so their conditions use the alias d. The
// LEFT JOIN keeps an order without a vendor, with a null vendor_name.
constexpr const char* ROW_SELECT =
    "SELECT d.*, p.name AS vendor_name FROM purchase_orders d LEFT JOIN payees p ON p.id = d.vendor_id";

Json lines_json(SQLite::Database& db, std::int64_t po_id) {
  SQLite::Statement query(db,
                          "SELECT l.id, l.description, l.qty, l.rate_cents, l.amount_cents, l.expense_account_id, "
                          "a.code, a.name, l.segment FROM purchase_order_lines l "
                          "LEFT JOIN accounts a ON a.id = l.expense_account_id WHERE l.po_id = ? "
                          "ORDER BY l.sort_order, l.id");
  query.bind(1, po_id);
  Json rows = Json::array();
  while (query.executeStep()) {
    // A line with no matching account stays in the result with a null code and name, whereas
    // expense_account_id reads as 0 when its column is null.
    const auto code = column_optional_text(query.getColumn(6));
    const auto name = column_optional_text(query.getColumn(7));
    rows.push_back({{"id", query.getColumn(0).getInt64()},
                    {"description", column_text(query.getColumn(1))},
                    {"qty", query.getColumn(2).getDouble()},
                    {"rate", from_cents(query.getColumn(3).getInt64())},
                    {"amount", from_cents(query.getColumn(4).getInt64())},
                    {"expense_account_id", query.getColumn(5).getInt64()},
                    {"account_code", code ? Json(*code) : Json()},
                    {"account_name", name ? Json(*name) : Json()},
                    {"segment", column_text(query.getColumn(8))}});
  }
  return rows;
}

// The where text is joined into the SQL as it is, so values belong in placeholders, which bind
// fills before the first step. Each order found then runs a further query for its lines.
Json po_objects(SQLite::Database& db, const std::string& where, const std::function<void(SQLite::Statement&)>& bind) {
  SQLite::Statement query(db, std::string(ROW_SELECT) + where);
  bind(query);
  Json rows = Json::array();
  while (query.executeStep()) {
    Json row = row_json(query);
    // A total_cents that is not a number, such as null, counts as 0 here.
    row["total"] = from_cents(row["total_cents"].is_number() ? row["total_cents"].get<Cents>() : 0);
    row["lines"] = lines_json(db, row["id"].get<std::int64_t>());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

}  // namespace

PurchaseOrder existing_po(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT id, vendor_id, po_number, po_date, status, memo, property_tag "
                          "FROM purchase_orders WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Purchase order not found.");
  // The values fill PurchaseOrder by position: the SELECT list, these columns and the struct's
  // members must keep the same order.
  return {query.getColumn(0).getInt64(),   column_id(query.getColumn(1)),   column_text(query.getColumn(2)),
          column_text(query.getColumn(3)), column_text(query.getColumn(4)), column_text(query.getColumn(5)),
          column_text(query.getColumn(6))};
}

Json list_purchase_orders(SQLite::Database& db, const std::string& status, std::int64_t vendor_id) {
  const bool by_status = status == "open" || status == "converted" || status == "cancelled";
  // The condition that is always true lets each filter be appended with AND whether or not the
  // other is present: status open with vendor 0 gives WHERE 1 = 1 AND d.status = :status.
  std::string where = " WHERE 1 = 1";
  if (by_status) where += " AND d.status = :status";
  if (vendor_id != 0) where += " AND d.vendor_id = :vendor";
  return po_objects(db, where + " ORDER BY d.po_date DESC, d.id DESC", [&](SQLite::Statement& query) {
    // The binds repeat the tests that built the text, since naming a parameter the SQL does not
    // contain makes SQLiteCpp throw.
    if (by_status) query.bind(":status", status);
    if (vendor_id != 0) query.bind(":vendor", vendor_id);
  });
}

Json purchase_order_detail(SQLite::Database& db, std::int64_t id) {
  Json rows = po_objects(db, " WHERE d.id = ?", [&](SQLite::Statement& query) { query.bind(1, id); });
  if (rows.empty()) throw not_found("Purchase order not found.");
  // rows[0] is a reference into a local, so without the move the whole order would be copied.
  return std::move(rows[0]);
}

// Unlike purchase_order_detail, an unknown id gives an empty optional here, which the print route
// turns into a plain-text answer.
std::optional<Json> purchase_order_print_values(SQLite::Database& db, std::int64_t id) {
  Json rows = po_objects(db, " WHERE d.id = ?", [&](SQLite::Statement& query) { query.bind(1, id); });
  if (rows.empty()) return std::nullopt;
  const Json& po = rows[0];
  Json values = letterhead(db);
  // A null vendor_id and an id with no payee both leave vendor empty; the vendor fields below are
  // then blank but still present.
  const std::optional<Payee> vendor =
      po["vendor_id"].is_number() ? find_payee(db, po["vendor_id"].get<std::int64_t>()) : std::nullopt;
  values["vendor_name"] = vendor ? vendor->name : "";
  values["vendor_contact"] = vendor ? payee_field(*vendor, "contact") : "";
  values["vendor_phone"] = vendor ? payee_field(*vendor, "phone") : "";
  values["vendor_addr"] = vendor ? Json(payee_address_block(*vendor)) : Json::array();
  values["vendor_attn"] = shown_if_any(values["vendor_contact"].get<std::string>());
  values["vendor_phone_line"] = shown_if_any(values["vendor_phone"].get<std::string>());
  values["po_number"] = text_of(po["po_number"]);
  values["status"] = text_of(po["status"]);
  const std::string format = date_format_of(db);
  values["po_date"] = format_iso(text_of(po["po_date"]), format);
  const std::string expected = text_of(po["expected_date"]);
  values["expected_date"] = expected.empty() ? "" : format_iso(expected, format);
  values["memo"] = text_of(po["memo"]);
  values["segment"] = text_of(po["property_tag"]);
  values["lines"] = Json::array();
  // The lines are read again in whole cents, because those already in po hold amounts converted by
  // from_cents.
  SQLite::Statement lines(db,
                          "SELECT description, qty, rate_cents, amount_cents FROM purchase_order_lines "
                          "WHERE po_id = ? ORDER BY sort_order, id");
  lines.bind(1, id);
  while (lines.executeStep()) {
    Json line = {{"description", column_text(lines.getColumn(0))},
                 {"qty", lines.getColumn(1).getDouble()},
                 {"qty_text", printed_quantity(lines.getColumn(1).getDouble())}};
    put_printed_money(line, "rate", lines.getColumn(2).getInt64());
    put_printed_money(line, "amount", lines.getColumn(3).getInt64());
    values["lines"].push_back(std::move(line));
  }
  put_printed_money(values, "total", po["total_cents"].get<Cents>());
  return values;
}

}  // namespace quilby
