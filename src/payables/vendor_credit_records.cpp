/*
 * Reads vendor credits: one as a struct for code that works on it, and as JSON for the list and
 * the detail page. Both JSON forms go through credit_objects, which runs the shared SELECT with
 * the caller's filter and builds each row with credit_object, so list and detail have the same
 * shape. Remaining money and the derived status are worked out on reading.
 */
#include "payables/vendor_credit_records.h"

#include <functional>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "documents/document_kinds.h"
#include "documents/shown_lines.h"
#include "payables/bill_records.h"

namespace quilby {

namespace {

// Callers append their own WHERE text directly, so it has to begin with a space.
constexpr const char* ROW_SELECT =
    "SELECT d.*, p.name AS vendor_name FROM vendor_credits d LEFT JOIN payees p ON p.id = d.vendor_id";

Json applications(SQLite::Database& db, std::int64_t credit_id) {
  SQLite::Statement query(db,
                          "SELECT a.id, a.bill_id, b.bill_number, a.amount_cents, a.applied_date "
                          "FROM vendor_credit_applications a LEFT JOIN bills b ON b.id = a.bill_id "
                          "WHERE a.credit_id = ? ORDER BY a.applied_date, a.id");
  query.bind(1, credit_id);
  Json rows = Json::array();
  while (query.executeStep()) {
    const std::int64_t bill_id = query.getColumn(1).getInt64();
    std::string number = column_text(query.getColumn(2));
    // A bill with no number, or one whose row is gone, is shown by its id, such as BILL#12.
    if (number.empty()) number = "BILL#" + std::to_string(bill_id);
    rows.push_back({{"id", query.getColumn(0).getInt64()},
                    {"bill_id", bill_id},
                    {"bill_number", number},
                    {"amount", from_cents(query.getColumn(3).getInt64())},
                    {"applied_date", column_text(query.getColumn(4))}});
  }
  return rows;
}

// Every column as stored, the vendor's name, the money in dollars, what
// remains and the derived status, then the applications and lines.
Json credit_object(SQLite::Database& db, SQLite::Statement& query) {
  Json row = row_json(query);
  const std::int64_t id = row["id"].get<std::int64_t>();
  const std::string status = row["status"].is_string() ? row["status"].get<std::string>() : "";
  // A total or applied amount that is not a number, null included, counts as zero.
  const Cents total = row["total_cents"].is_number() ? row["total_cents"].get<Cents>() : 0;
  const Cents applied = row["applied_cents"].is_number() ? row["applied_cents"].get<Cents>() : 0;
  // A void credit has nothing left to use, whatever its total. The same rule stands in
  // credit_remaining, so change both together.
  const Cents remaining = status == "void" ? 0 : total - applied;
  row["total"] = from_cents(total);
  row["applied"] = from_cents(applied);
  row["remaining"] = from_cents(remaining);
  row["remaining_cents"] = remaining;
  // Only an open credit with a positive total can become "applied": 50000 cents with 50000 applied
  // does, with 20000 applied it stays "open", and so does one with a total of zero. The stored
  // status is left in the row beside it.
  row["derived_status"] = status == "open" && total > 0 && remaining <= 0 ? "applied" : status;
  row["applications"] = applications(db, id);
  row["lines"] = shown_lines_json(shown_lines(db, VENDOR_CREDIT_LINES, id), VENDOR_CREDIT_LINES);
  return row;
}

// The where text goes into the SQL as it is, so it must be fixed text from this code; values from
// a request belong in bind.
Json credit_objects(SQLite::Database& db, const std::string& where, const std::function<void(SQLite::Statement&)>& bind) {
  SQLite::Statement query(db, std::string(ROW_SELECT) + where);
  bind(query);
  Json rows = Json::array();
  while (query.executeStep()) rows.push_back(credit_object(db, query));
  return rows;
}

}  // namespace

VendorCredit existing_credit(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT id, vendor_id, credit_number, credit_date, status, memo, property_tag, total_cents, "
                          "applied_cents, txn_id FROM vendor_credits WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Credit memo not found.");
  // Filled by position: the SELECT's column order must follow the fields of VendorCredit.
  return {query.getColumn(0).getInt64(),      column_id(query.getColumn(1)),   column_text(query.getColumn(2)),
          column_text(query.getColumn(3)),    column_text(query.getColumn(4)), column_text(query.getColumn(5)),
          column_text(query.getColumn(6)),    query.getColumn(7).getInt64(),   query.getColumn(8).getInt64(),
          column_id(query.getColumn(9))};
}

std::string credit_reference(const VendorCredit& credit) {
  return credit.credit_number.empty() ? "VC#" + std::to_string(credit.id) : credit.credit_number;
}

Cents credit_remaining(const VendorCredit& credit) { return credit.status == "void" ? 0 : credit.total - credit.applied; }

Json list_vendor_credits(SQLite::Database& db, const std::string& status, std::int64_t vendor_id) {
  // Any other word, "applied" included, sets no status filter and lists credits of every status.
  const bool by_status = status == "draft" || status == "open" || status == "void";
  // The condition that is always true lets each filter be added with AND, whether or not another
  // came before it.
  std::string where = " WHERE 1 = 1";
  if (by_status) where += " AND d.status = :status";
  if (vendor_id != 0) where += " AND d.vendor_id = :vendor";
  return credit_objects(db, where + " ORDER BY d.credit_date DESC, d.id DESC", [&](SQLite::Statement& query) {
    // These tests must mirror the ones that built the text, because binding a name the statement
    // lacks throws.
    if (by_status) query.bind(":status", status);
    if (vendor_id != 0) query.bind(":vendor", vendor_id);
  });
}

Json vendor_credit_detail(SQLite::Database& db, std::int64_t id) {
  // The id is the primary filter, so the first row is the one wanted, and an empty result means
  // there is no such credit.
  Json rows = credit_objects(db, " WHERE d.id = ?", [&](SQLite::Statement& query) { query.bind(1, id); });
  if (rows.empty()) throw not_found("Credit memo not found.");
  return std::move(rows[0]);
}

}  // namespace quilby
