/*
 * Builds one customer's statement from the invoices still owed, then renders it as JSON or as
 * values for the printed page. compute_statement does the reading and adds up the totals while it
 * collects the items; the two renderers work from that result and derive each balance as total
 * less paid. The JSON keeps ISO dates and plain amounts, while the page values carry formatted
 * dates and printed money.
 */
#include "receivables/customer_statement.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "documents/printed_money.h"
#include "ledger/payee_address.h"
#include "settings/display_dates.h"
#include "settings/letterhead.h"

namespace quilby {

std::optional<CustomerStatement> compute_statement(SQLite::Database& db, std::int64_t customer_id,
                                                   const std::string& as_of, AgingView view) {
  std::optional<Payee> customer = find_payee(db, customer_id);
  // Only an unknown payee gives no statement; a known one who owes nothing gets a statement with
  // an empty item list.
  if (!customer) return std::nullopt;
  CustomerStatement statement{std::move(*customer), as_of, view, {}, {}};
  // The invoices the aging of the same view counts, so the two agree.
  const OwedSql owed = owed_sql(RECEIVABLES_AGING, view);
  // The inner SELECT names the owed amount once, and the outer one filters on it and derives what
  // was paid: a total of 50000 cents with 20000 owed reads back as 30000 paid. Invoices settled in
  // full drop out at owed > 0. The joins text follows the alias d directly, so it must bring its
  // own leading space when not empty.
  SQLite::Statement query(db,
                          "SELECT id, invoice_number, invoice_date, due_date, total_cents, total_cents - owed FROM "
                          "(SELECT d.*, " + owed.owed + " AS owed FROM invoices d" + owed.joins +
                              " WHERE d.customer_id = ?2 AND " + owed.where +
                              ") WHERE owed > 0 ORDER BY invoice_date, id");
  // The as-of date is parameter 1 and is bound only for this view. The customer is written as ?2,
  // which keeps its index fixed in both views.
  if (view == AgingView::as_it_stood) query.bind(1, as_of);
  query.bind(2, customer_id);
  while (query.executeStep()) {
    const std::string due_date = column_text(query.getColumn(3));
    // The values are given by position, so their order must follow the fields of StatementItem.
    StatementItem item{query.getColumn(0).getInt64(), column_text(query.getColumn(1)),
                       column_text(query.getColumn(2)), due_date,
                       query.getColumn(4).getInt64(), query.getColumn(5).getInt64(),
                       aging_bucket(due_date, as_of), days_overdue(due_date, as_of)};
    statement.totals.add(item.bucket, item.total - item.paid);
    statement.items.push_back(std::move(item));
  }
  return statement;
}

namespace {

// compose_statement compares the requested view with the same "as-it-stood" text, so the two
// spellings must stay alike.
const char* statement_view_name(AgingView view) { return view == AgingView::as_it_stood ? "as-it-stood" : "open-today"; }

}  // namespace

Json statement_json(const CustomerStatement& statement) {
  Json invoices = Json::array();
  for (const StatementItem& item : statement.items) {
    invoices.push_back({{"invoice_id", item.invoice_id},
                        {"invoice_number", item.invoice_number},
                        {"invoice_date", item.invoice_date},
                        {"due_date", item.due_date},
                        {"total", from_cents(item.total)},
                        {"paid", from_cents(item.paid)},
                        {"balance", from_cents(item.total - item.paid)},
                        {"bucket", AGING_BUCKET_KEYS[item.bucket]},
                        {"days_overdue", item.days_overdue}});
  }
  return {{"customer_id", statement.customer.id},
          {"customer_name", statement.customer.name},
          {"as_of", statement.as_of},
          {"view", statement_view_name(statement.view)},
          {"buckets", aging_bucket_amounts(statement.totals)},
          {"labels", aging_bucket_labels()},
          {"total_due", from_cents(statement.totals.total)},
          {"invoices", std::move(invoices)}};
}

Json statement_page_values(SQLite::Database& db, const CustomerStatement& statement) {
  const std::string format = date_format_of(db);
  Json invoices = Json::array();
  for (const StatementItem& item : statement.items) {
    // An invoice without a number is shown by its id, such as "#12", whereas the JSON answer
    // leaves the number empty.
    invoices.push_back(
        {{"number", item.invoice_number.empty() ? "#" + std::to_string(item.invoice_id) : item.invoice_number},
         {"date", format_iso(item.invoice_date, format)},
         {"due", format_iso(item.due_date, format)},
         {"days_overdue", item.days_overdue}});
    // back() is the invoice just pushed, so the amounts must be added before the next one. The
    // statement e-mail takes its balance text from here.
    put_printed_money(invoices.back(), "total", item.total);
    put_printed_money(invoices.back(), "paid", item.paid);
    put_printed_money(invoices.back(), "balance", item.total - item.paid);
  }
  // The letterhead is the base object; a key set below replaces one of the same name.
  Json values = letterhead(db);
  values["customer_name"] = statement.customer.name;
  values["customer_addr"] = payee_address_block(statement.customer);
  values["customer_contact"] = payee_field(statement.customer, "contact");
  values["customer_contact_line"] = shown_if_any(payee_field(statement.customer, "contact"));
  values["as_of"] = format_iso(statement.as_of, format);
  values["as_it_stood"] = statement.view == AgingView::as_it_stood;
  values["labels"] = aging_bucket_labels();
  values["bucket_keys"] = aging_bucket_keys();
  values["buckets"] = aging_bucket_amounts(statement.totals);
  put_printed_money(values, "total_due", statement.totals.total);
  values["invoices"] = std::move(invoices);
  values["aging_columns"] = aging_columns(statement.totals);
  return values;
}

}  // namespace quilby
