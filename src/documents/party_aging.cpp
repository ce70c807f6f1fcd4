/*
 * Builds an aging report in three steps: SQL for what each document owes, a pass that groups the
 * rows by party and bucket, and JSON for the screen or the printed page. owed_sql supplies the
 * pieces that aging_query wraps, and compute_aging adds each row to its party and to the grand
 * totals alike. aging_page_values extends the result of aging_json and relies on its rows standing
 * in the order of aging.parties.
 */
#include "documents/party_aging.h"

#include <algorithm>
#include <map>
#include <utility>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/text.h"
#include "documents/document_balance.h"
#include "documents/document_record.h"
#include "documents/printed_money.h"
#include "settings/display_dates.h"

namespace quilby {

namespace {

// The balance on the as-of date (?1): the total less the rows of `table`
// dated on or before it. Names come from the descriptors only.
std::string dated_rows_sum(const char* table, const char* owner_column, const char* date_column) {
  // SUM over no rows is NULL, and a total less NULL is NULL, which would drop an unpaid document
  // from the report; COALESCE makes it 0. With a total of 10000, 3000 paid on March 5 and 2000 on
  // April 2, the balance on March 31 is 7000.
  return std::string(" - COALESCE((SELECT SUM(r.amount_cents) FROM ") + table + " r WHERE r." + owner_column +
         " = d.id AND r." + date_column + " <= ?1), 0)";
}

}  // namespace

OwedSql owed_sql(const AgingSource& source, AgingView view) {
  const DocumentKind& kind = *source.kind;
  if (view == AgingView::open_today) return {balance_sql(kind, "d"), "", "d.status = 'open'"};
  // Today's status and balance say nothing about an earlier day, so the sum starts again from the
  // full total.
  std::string balance = "d.total_cents";
  if (kind.payments) balance += dated_rows_sum(kind.payments->table, kind.payments->owner_column, "paid_date");
  if (kind.credits && source.credit_date_column) {
    balance += dated_rows_sum(kind.credits->table, kind.credits->owner_column, source.credit_date_column);
  }
  // The inner join leaves out documents that were never posted, while the left join keeps those
  // not voided. A document posted March 1 and voided April 10 still counts on March 31 and is gone
  // on April 10.
  return {balance, " JOIN transactions t ON t.id = d.txn_id LEFT JOIN transactions v ON v.id = d.void_txn_id",
          "t.date <= ?1 AND (d.void_txn_id IS NULL OR v.date > ?1)"};
}

namespace {

std::string aging_query(const AgingSource& source, AgingView view) {
  // compute_aging reads these columns by position: party, name, due date, owed. The left join to
  // payees keeps documents that have no party.
  const OwedSql owed = owed_sql(source, view);
  return std::string("SELECT * FROM (SELECT d.") + source.party_column + ", p.name, d.due_date, " + owed.owed +
         " AS owed, d.id AS document_id FROM " + source.kind->table + " d LEFT JOIN payees p ON p.id = d." +
         source.party_column + owed.joins + " WHERE " + owed.where + ") WHERE owed > 0 ORDER BY document_id";
}

}  // namespace

Aging compute_aging(SQLite::Database& db, const AgingSource& source, const std::string& as_of, AgingView view) {
  SQLite::Statement query(db, aging_query(source, view));
  // The pieces owed_sql builds for this view use ?1; binding a parameter that a statement lacks is
  // an error.
  if (view == AgingView::as_it_stood) query.bind(1, as_of);
  Aging aging{as_of, {}, {}};
  // Maps a party to its index in aging.parties. An empty key is a key like any other, so documents
  // without a party share one group. Indexes survive the vector's growth but not the sort below.
  std::map<std::optional<std::int64_t>, std::size_t> index_of;
  while (query.executeStep()) {
    std::optional<std::int64_t> party_id;
    if (!query.getColumn(0).isNull()) party_id = query.getColumn(0).getInt64();
    auto [it, added] = index_of.try_emplace(party_id, aging.parties.size());
    if (added) {
      std::string name = column_text(query.getColumn(1));
      // A party with an id but no name gets the same wording, yet keeps its own row.
      if (!party_id || name.empty()) name = source.no_party;
      aging.parties.push_back({party_id, std::move(name), {}});
    }
    const std::size_t bucket = aging_bucket(column_text(query.getColumn(2)), as_of);
    const Cents amount = query.getColumn(3).getInt64();
    aging.parties[it->second].totals.add(bucket, amount);
    aging.totals.add(bucket, amount);
  }
  // Names equal apart from case keep the order in which they were met, which follows the lowest
  // document id.
  std::stable_sort(aging.parties.begin(), aging.parties.end(), [](const PartyAging& a, const PartyAging& b) {
    return ascii_lower(a.name) < ascii_lower(b.name);
  });
  return aging;
}

Json aging_json(const Aging& aging, const AgingSource& source) {
  const std::string party_key = party_word(*source.kind);
  Json rows = Json::array();
  for (const PartyAging& party : aging.parties) {
    Json shown = Json::object();
    // The group without a party carries a null id, so the key is present in each row.
    if (source.row_has_id) shown[party_key + "_id"] = party.party_id ? Json(*party.party_id) : Json();
    shown[party_key + "_name"] = party.name;
    shown["buckets"] = aging_bucket_amounts(party.totals);
    shown["total"] = from_cents(party.totals.total);
    rows.push_back(std::move(shown));
  }
  return {{"as_of", aging.as_of},
          {"buckets", aging_bucket_keys()},
          {"labels", aging_bucket_labels()},
          {source.rows_key, std::move(rows)},
          {"totals", aging_bucket_amounts(aging.totals)},
          {"grand_total", from_cents(aging.totals.total)}};
}

Json aging_page_values(const Aging& aging, const AgingSource& source, const std::string& date_format) {
  // This key must not be "rows", or the reset below would wipe the list.
  const char* rows_key = source.rows_key;
  Json values = aging_json(aging, source);
  // `rows` is what the shared printed table iterates, whatever the party.
  values["rows"] = Json::array();
  for (std::size_t i = 0; i < aging.parties.size(); ++i) {
    Json& shown = values[rows_key][i];
    shown["columns"] = aging_columns(aging.parties[i].totals);
    put_printed_money(shown, "total", aging.parties[i].totals.total);
    // Copies the columns and total_text from the row just completed, so it has to come after both
    // are set.
    values["rows"].push_back({{"name", aging.parties[i].name}, {"columns", shown["columns"]},
                              {"total_text", shown["total_text"]}});
  }
  values["as_of_shown"] = format_iso(aging.as_of, date_format);
  values["total_columns"] = aging_columns(aging.totals);
  put_printed_money(values, "grand_total", aging.totals.total);
  values["column_labels"] = Json::array();
  for (std::string_view label : AGING_BUCKET_LABELS) values["column_labels"].push_back(label);
  values["table_label"] = source.table_label;
  values["party_label"] = source.party_label;
  values["empty_text"] = source.empty_text;
  return values;
}

}  // namespace quilby
