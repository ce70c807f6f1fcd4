/*
 * Records, lists and deletes payments to 1099 vendors that were made outside bills. Input passes
 * through two stages: read_payment_1099_body picks the fields out of the JSON and leaves date and
 * amount as sent, and record_payment_1099 checks them, after the vendor, before it inserts.
 * Recording and deleting each add an audit entry, while listing only reads.
 */
#include "payables/payments_1099.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"
#include "ledger/payees.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

Payment1099Input read_payment_1099_body(const Json& body) {
  Payment1099Input input;
  if (auto it = body.find("vendor_id"); it != body.end()) input.vendor_id = whole_number(*it);
  // The contains test comes first because a const Json must not be indexed by a key it lacks; an
  // absent field becomes null.
  const auto field = [&](const char* key) { return body.contains(key) ? body[key] : Json(); };
  input.paid_date = field("paid_date");
  // A paid_date that is absent, empty or not a string gives way to the date field.
  if (text_of(input.paid_date).empty()) input.paid_date = field("date");
  input.amount = field("amount");
  input.memo = trimmed(text_of(field("memo")));
  return input;
}

std::int64_t record_payment_1099(SQLite::Database& db, const Payment1099Input& input) {
  if (!input.vendor_id) throw bad_request("A vendor is required.");
  const std::optional<Payee> vendor = find_payee(db, *input.vendor_id);
  if (!vendor) throw bad_request("Unknown vendor.");
  if (!vendor->is_1099) {
    throw bad_request("\"" + vendor->name +
                      "\" is not flagged as a 1099 vendor. Tick \"1099 contractor\" on the vendor first, so this "
                      "payment cannot end up invisible on the report.");
  }
  const std::string date_text = trimmed(text_of(input.paid_date));
  // The parsed form is what gets stored, and the sort in list_payments_1099 relies on it: ISO
  // dates order correctly as text.
  const std::optional<std::string> date = parse_iso_date(date_text);
  if (!date) throw bad_request("Invalid date '" + date_text + "' — expected YYYY-MM-DD.");
  Cents amount = 0;
  // The refusal from to_cents is replaced by one that quotes the value as it was sent.
  try {
    amount = to_cents(input.amount);
  } catch (const Refusal&) {
    throw bad_request("Invalid amount " + shown_value(input.amount) + ".");
  }
  if (amount <= 0) throw bad_request("The amount must be greater than zero.");

  SQLite::Statement insert(db, "INSERT INTO payments_1099 (vendor_id, paid_date, amount_cents, memo) VALUES (?, ?, ?, ?)");
  insert.bind(1, *input.vendor_id);
  insert.bind(2, *date);
  insert.bind(3, amount);
  insert.bind(4, input.memo);
  insert.exec();
  // Read before audit is called, as the audit row is an insert too and would change the last row
  // id.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "1099_payment", id,
        "Recorded non-bill 1099 payment " + money_text(amount) + " to " + vendor->name + " on " + *date);
  return id;
}

Json list_payments_1099(SQLite::Database& db, std::optional<std::int64_t> vendor_id) {
  // The same flag decides the WHERE clause and the bind, since binding a parameter that the SQL
  // lacks fails.
  const bool filtered = vendor_id && *vendor_id != 0;
  SQLite::Statement query(db, std::string("SELECT x.id, x.vendor_id, COALESCE(p.name, ''), x.paid_date, x.amount_cents, "
                                          "COALESCE(x.memo, '') FROM payments_1099 x LEFT JOIN payees p ON p.id = x.vendor_id") +
                                  (filtered ? " WHERE x.vendor_id = ?" : "") + " ORDER BY x.paid_date DESC, x.id DESC");
  if (filtered) query.bind(1, *vendor_id);
  Json rows = Json::array();
  while (query.executeStep()) {
    rows.push_back({{"id", query.getColumn(0).getInt64()},
                    {"vendor_id", query.getColumn(1).getInt64()},
                    {"vendor_name", column_text(query.getColumn(2))},
                    {"paid_date", column_text(query.getColumn(3))},
                    {"amount", from_cents(query.getColumn(4).getInt64())},
                    {"memo", column_text(query.getColumn(5))}});
  }
  return rows;
}

void delete_payment_1099(SQLite::Database& db, std::int64_t id) {
  // Amount, date and vendor are fetched before the delete because the audit text needs them and
  // the row is gone afterwards.
  SQLite::Statement query(db,
                          "SELECT x.amount_cents, x.paid_date, p.name FROM payments_1099 x "
                          "LEFT JOIN payees p ON p.id = x.vendor_id WHERE x.id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Entry not found.");
  const Cents amount = query.getColumn(0).getInt64();
  const std::string date = column_text(query.getColumn(1));
  // The name is null when the vendor row is missing; the entry can still be removed, with a
  // question mark in the audit text.
  const std::string vendor = query.getColumn(2).isNull() ? "?" : column_text(query.getColumn(2));
  SQLite::Statement remove(db, "DELETE FROM payments_1099 WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "1099_payment", id,
        "Removed non-bill 1099 payment " + money_text(amount) + " to " + vendor + " of " + date);
}

}  // namespace quilby
