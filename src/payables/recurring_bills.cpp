/*
 * Stores recurring bill templates and turns them into draft bills. Create and update check
 * references first, then write the row, its lines and an audit entry. Both ways of generating go
 * through generate_one, which makes a bill but leaves the schedule alone; the caller stores the
 * new next date afterwards. Bill and date must therefore commit together, or the same period could
 * be billed again.
 */
#include "payables/recurring_bills.h"

#include <set>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/audit.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_kinds.h"
#include "payables/recurring_bill_records.h"
#include "payables/recurring_schedule.h"

namespace quilby {

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Templates accept inactive accounts, so only their existence is checked.
void check_accounts_exist(SQLite::Database& db, const std::vector<DocumentLine>& lines) {
  // A set, so the refusal names each missing account once and in ascending order: lines using 9, 4
  // and 9 give "4, 9".
  std::set<std::int64_t> unknown;
  SQLite::Statement query(db, "SELECT 1 FROM accounts WHERE id = ?");
  for (const DocumentLine& line : lines) {
    // The statement is reused for each line, and SQLite refuses a new binding on a stepped
    // statement until it is reset.
    query.reset();
    query.bind(1, line.account_id);
    if (!query.executeStep()) unknown.insert(line.account_id);
  }
  if (unknown.empty()) return;
  std::string ids;
  for (std::int64_t id : unknown) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
  throw bad_request("Unknown account id(s): " + ids + ".");
}

void check_references(SQLite::Database& db, const RecurringBillInput& input) {
  check_accounts_exist(db, input.draft.lines);
  check_document_party(db, input.draft.header, "Unknown vendor.");
}

// Fills placeholders 1 to 7 for both the INSERT and the UPDATE, so their columns must keep this
// order. The UPDATE binds 8 and 9 itself.
void bind_fields(SQLite::Statement& statement, const RecurringBillInput& input) {
  const DocumentHeader& header = input.draft.header;
  statement.bind(1, header.party_id);
  statement.bind(2, input.name);
  statement.bind(3, input.frequency);
  statement.bind(4, header.date);
  statement.bind(5, header.terms);
  statement.bind(6, header.memo);
  statement.bind(7, header.property_tag);
}

// One draft bill dated `date` from the template as stored; moves no schedule.
std::int64_t generate_one(SQLite::Database& db, const RecurringBill& bill, const std::vector<DocumentLine>& lines,
                          const std::string& date) {
  // The due date counts from the period's own date, not from today, so a draft made late keeps the
  // due date it would have had. A template without a vendor passes party id 0.
  const DocumentHeader header{.date = date,
                              .due_date = terms_due_date(bill.terms, date),
                              .party_id = bill.vendor_id.value_or(0),
                              .terms = bill.terms,
                              .memo = bill.memo,
                              .property_tag = bill.property_tag};
  // Summed again from the stored lines, and before the insert, so a total that is too large leaves
  // no half-made bill.
  const auto total = lines_total(lines);
  if (!total) throw bad_request("The recurring bill total is too large.");
  const std::int64_t bill_id = insert_draft(db, BILL_KIND, header, "");
  write_draft_lines(db, BILL_KIND, bill_id, lines, *total);
  return bill_id;
}

void store_next_date(SQLite::Database& db, std::int64_t id, const std::string& next_date) {
  SQLite::Statement update(db, "UPDATE recurring_bills SET next_date = ?, updated_at = datetime('now') WHERE id = ?");
  update.bind(1, next_date);
  update.bind(2, id);
  update.exec();
}

}  // namespace

std::int64_t create_recurring_bill(SQLite::Database& db, const RecurringBillInput& input) {
  check_references(db, input);
  SQLite::Statement insert(db,
                           "INSERT INTO recurring_bills (vendor_id, name, frequency, next_date, terms, memo, "
                           "property_tag, active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
  bind_fields(insert, input);
  insert.exec();
  // Read before the lines and the audit row are written, since any later insert on this connection
  // can change the last row id.
  const std::int64_t id = db.getLastInsertRowid();
  write_document_lines(db, RECURRING_BILL_LINES, id, input.draft.lines);
  audit(db, "create", "recurring_bill", id, "Created recurring bill " + quoted(input.name));
  return id;
}

void update_recurring_bill(SQLite::Database& db, std::int64_t id, const RecurringBillInput& input) {
  // Called only for its 404; without it the UPDATE would match no row and the code would go on to
  // write lines for a missing template.
  existing_recurring_bill(db, id);
  check_references(db, input);
  SQLite::Statement update(db,
                           "UPDATE recurring_bills SET vendor_id = ?, name = ?, frequency = ?, next_date = ?, "
                           "terms = ?, memo = ?, property_tag = ?, active = ?, updated_at = datetime('now') "
                           "WHERE id = ?");
  bind_fields(update, input);
  update.bind(8, input.active ? 1 : 0);
  update.bind(9, id);
  update.exec();
  write_document_lines(db, RECURRING_BILL_LINES, id, input.draft.lines);
  audit(db, "update", "recurring_bill", id, "Updated recurring bill " + quoted(input.name));
}

void delete_recurring_bill(SQLite::Database& db, std::int64_t id) {
  // Read before the delete, both for the 404 and because the audit text needs the name.
  const RecurringBill bill = existing_recurring_bill(db, id);
  SQLite::Statement remove(db, "DELETE FROM recurring_bills WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "recurring_bill", id, "Deleted recurring bill " + quoted(bill.name));
}

std::int64_t generate_recurring_bill(SQLite::Database& db, std::int64_t id) {
  const RecurringBill bill = existing_recurring_bill(db, id);
  const std::vector<DocumentLine> lines = stored_document_lines(db, RECURRING_BILL_LINES, id);
  if (lines.empty()) throw bad_request("This recurring bill has no line items.");
  // Worked out before the bill is made, so a next date past the year 9999 is refused before
  // anything is written.
  const std::string next = advance_date(bill.next_date, bill.frequency);
  const std::int64_t bill_id = generate_one(db, bill, lines, bill.next_date);
  store_next_date(db, id, next);
  audit(db, "create", "bill", bill_id, "Generated from recurring " + quoted(bill.name));
  return bill_id;
}

std::vector<std::int64_t> run_recurring_bills(SQLite::Database& db, const std::string& today) {
  std::vector<std::int64_t> due;
  {
    // The ids are collected in full and the statement closed before the loop starts, because the
    // loop changes next_date, which this query filters and sorts on. Dates compare as text, which
    // matches calendar order for ISO dates.
    SQLite::Statement query(db,
                            "SELECT id FROM recurring_bills WHERE active = 1 AND next_date <= ? "
                            "ORDER BY next_date, id");
    query.bind(1, today);
    while (query.executeStep()) due.push_back(query.getColumn(0).getInt64());
  }
  std::vector<std::int64_t> made;
  for (std::int64_t id : due) {
    // A template without lines is skipped with its date unmoved, so it is looked at again on the
    // next run; generating it singly is refused instead.
    if (stored_document_lines(db, RECURRING_BILL_LINES, id).empty()) continue;
    std::string date = existing_recurring_bill(db, id).next_date;
    // One draft per missed period. A monthly template at 2025-01-15 run on 2025-03-20 gets drafts
    // for 15 January, 15 February and 15 March, and 2025-04-15 is stored. When the cap ends the
    // loop first, the stored date is still due and the next run continues from there.
    for (int count = 0; date <= today && count < MAX_DRAFTS_PER_RUN; ++count) {
      const RecurringBill bill = existing_recurring_bill(db, id);  // afresh for every period
      made.push_back(generate_one(db, bill, stored_document_lines(db, RECURRING_BILL_LINES, id), date));
      date = advance_date(date, bill.frequency);
    }
    store_next_date(db, id, date);
  }
  if (!made.empty()) {
    // One summary entry covers the whole run, with id 0 because it belongs to no single template.
    // A run that made nothing writes none.
    audit(db, "create", "recurring_bill", 0,
          "Generated " + std::to_string(made.size()) + " draft bill(s) from recurring schedules");
  }
  return made;
}

}  // namespace quilby
