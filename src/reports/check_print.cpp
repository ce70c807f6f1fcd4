/*
 * Gathers the values of a printed check from a ledger entry and its lines. check_values takes the
 * date, payee, memo and check number from the requested entry, but adds up the lines of its whole
 * batch when it has one. Lines on asset and liability accounts decide the amount, while the others
 * become the category lines of the stubs. The letterhead is the base object that these values are
 * laid over.
 */
#include "reports/check_print.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "books/money.h"
#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "reports/check_words.h"
#include "settings/display_dates.h"
#include "settings/letterhead.h"

namespace quilby {

namespace {

// Equity does not pass this test, so an equity line prints as a category line.
bool on_balance_sheet(const std::string& type) { return type == "asset" || type == "liability"; }

Json printed_amount(Cents cents) { return {{"amount", from_cents(cents)}, {"amount_text", money_text(cents)}}; }

// A bill payment's description starts with "Payment — Bill ...", which would
// make the check out to "Payment": its vendor is the payee instead.
std::optional<std::string> bill_vendor(SQLite::Database& db, std::int64_t txn_id) {
  SQLite::Statement query(db,
                          "SELECT p.name FROM bill_payments bp JOIN bills b ON b.id = bp.bill_id "
                          "JOIN payees p ON p.id = b.vendor_id WHERE bp.txn_id = ? ORDER BY bp.id LIMIT 1");
  query.bind(1, txn_id);
  if (!query.executeStep()) return std::nullopt;
  std::string name(trimmed(column_text(query.getColumn(0))));
  // A blank name counts as no vendor, which lets the caller fall back to the payee in the
  // description.
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

std::optional<Json> check_values(SQLite::Database& db, std::int64_t txn_id) {
  SQLite::Statement entry(db, "SELECT date, description, reference, notes, batch_id FROM transactions WHERE id = ?");
  entry.bind(1, txn_id);
  if (!entry.executeStep()) return std::nullopt;
  const std::string date = column_text(entry.getColumn(0));
  const auto [payee, detail] = split_payee(column_text(entry.getColumn(1)));
  const std::string notes(trimmed(column_text(entry.getColumn(3))));
  std::optional<std::string> batch = column_optional_text(entry.getColumn(4));
  // An empty batch id must not select by batch, or the check would gather the lines of other
  // entries whose batch id is also empty.
  if (batch && batch->empty()) batch.reset();

  // A batch prints as one check: every member's lines, in entry then line order.
  SQLite::Statement lines(db,
                          "SELECT l.debit, l.credit, a.name, a.type FROM transaction_lines l "
                          "JOIN transactions t ON t.id = l.transaction_id JOIN accounts a ON a.id = l.account_id "
                          "WHERE " + std::string(batch ? "t.batch_id = ?" : "t.id = ?") + " ORDER BY t.id, l.id");
  if (batch) lines.bind(1, *batch);
  else lines.bind(1, txn_id);
  Cents balance_sheet_net = 0;
  Cents debits = 0;
  Json category_lines = Json::array();
  while (lines.executeStep()) {
    const Cents debit = lines.getColumn(0).getInt64();
    const Cents credit = lines.getColumn(1).getInt64();
    const std::string type = column_text(lines.getColumn(3));
    debits = add_cents(debits, debit);
    if (on_balance_sheet(type)) {
      balance_sheet_net = add_cents(balance_sheet_net, subtract_cents(debit, credit));
    } else {
      Json line = printed_amount(add_cents(debit, credit));
      line["name"] = column_text(lines.getColumn(2));
      category_lines.push_back(std::move(line));
    }
  }
  // An expense of 12000 paid from the bank nets to -12000 and prints as 12000. Paying off a
  // payable of 500 debits a liability and credits an asset, so the net is 0 and the debits supply
  // the 500; a transfer between two asset accounts works the same way.
  const Cents amount = balance_sheet_net != 0 ? scale_cents(balance_sheet_net, balance_sheet_net < 0 ? -1 : 1) : debits;

  Json values = letterhead(db);
  values.update(printed_amount(amount));
  values["date"] = format_iso(date, "MM/DD/YYYY");
  values["payee"] = bill_vendor(db, txn_id).value_or(payee);
  values["memo"] = notes.empty() ? detail : notes;
  values["check_num"] = column_text(entry.getColumn(2));
  values["amount_words"] = amount_to_words(amount);
  values["category_lines"] = std::move(category_lines);
  return values;
}

}  // namespace quilby
