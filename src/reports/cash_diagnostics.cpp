/*
 * Explains how the main bank account's balance moved from 1 January to a given day. It takes the
 * opening and current balances, reads the bank's lines in that period, and sorts the other lines
 * of the same entries by account type into inflow and outflow. The net of those types is then
 * compared with the change in the balance, and whatever is left over is reported as a residual.
 * Amounts stay in whole cents until they are written as JSON, so that comparison is exact.
 */
#include "reports/cash_diagnostics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "books/money.h"
#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"

namespace quilby {

namespace {

constexpr std::size_t TOP_MOVEMENTS = 20;

// The order here is the order of the types in the result. A type missing from this list gets no
// row and is not counted as explained.
constexpr std::array<std::pair<const char*, const char*>, 5> TYPE_LABELS = {{
    {"income", "Income (revenue)"},
    {"expense", "Expenses"},
    {"liability", "Liabilities (loans, AP)"},
    {"asset", "Other assets (non-bank)"},
    {"equity", "Equity (draws, contributions)"},
}};

struct Offset {
  Cents debit = 0, credit = 0;
  std::string code, name, type;
};

struct AccountFlow {
  std::string label;  // "{code} - {name}"
  Cents in = 0, out = 0;
};

// Flows of one account type, in total and split by account label.
struct TypeSummary {
  Cents inflow = 0, outflow = 0;
  std::int64_t count = 0;
  std::vector<AccountFlow> accounts;  // in the order first met

  // Finds the account's entry or appends a new one. The reference points into the vector, so use
  // it before the next call, which may move the entries.
  AccountFlow& account(const std::string& label) {
    for (AccountFlow& a : accounts) {
      if (a.label == label) return a;
    }
    return accounts.emplace_back(AccountFlow{label});
  }
};

// One line on the bank account, not one entry. A debit raises the balance, so a positive delta is
// money in.
struct BankRow {
  std::int64_t id = 0;
  std::string date, description, reference;
  Json batch_id;
  Cents debit = 0, credit = 0;
  Cents delta() const { return debit - credit; }
};

// Each amount as the JSON number and, under `key`_text, the printed text.
void put(Json& values, const std::string& key, Cents cents) {
  values[key] = from_cents(cents);
  values[key + "_text"] = money_text(cents);
}

Cents magnitude(Cents cents) { return cents < 0 ? subtract_cents(0, cents) : cents; }

// Whole percent of `whole`, for the width of a bar.
int share_of(Cents part, Cents whole) { return static_cast<int>(static_cast<long double>(part) * 100 / whole + 0.5L); }

Cents bank_balance(SQLite::Database& db, std::int64_t bank, const char* date_rule, const std::string& date) {
  SQLite::Statement sum(db,
                        "SELECT COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0) FROM transaction_lines l "
                        "JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ? AND t.date " +
                            std::string(date_rule) + " ?");
  sum.bind(1, bank);
  sum.bind(2, date);
  // A sum without grouping yields exactly one row even when nothing matches, and COALESCE turns
  // its null into 0, so the step needs no check.
  sum.executeStep();
  return subtract_cents(sum.getColumn(0).getInt64(), sum.getColumn(1).getInt64());
}

// The bank account and the period, as ?1, ?2 and ?3 of a query.
void bind_period(SQLite::Statement& query, std::int64_t bank, const std::string& start, const std::string& end) {
  query.bind(1, bank);
  query.bind(2, start);
  query.bind(3, end);
}

std::vector<BankRow> bank_rows(SQLite::Database& db, std::int64_t bank, const std::string& start, const std::string& end) {
  SQLite::Statement query(db,
                          "SELECT t.id, t.date, t.description, t.reference, t.batch_id, l.debit, l.credit "
                          "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
                          "WHERE l.account_id = ?1 AND t.date >= ?2 AND t.date <= ?3 ORDER BY t.date DESC, t.id DESC, l.id DESC");
  bind_period(query, bank, start, end);
  std::vector<BankRow> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getInt64(), column_text(query.getColumn(1)), column_text(query.getColumn(2)),
                    column_text(query.getColumn(3)), column_json(query.getColumn(4)), query.getColumn(5).getInt64(),
                    query.getColumn(6).getInt64()});
  }
  return rows;
}

// The lines on other accounts of every entry that moves the bank in the period.
std::map<std::int64_t, std::vector<Offset>> offsets_by_entry(SQLite::Database& db, std::int64_t bank,
                                                             const std::string& start, const std::string& end) {
  SQLite::Statement query(db,
                          "SELECT l.transaction_id, l.debit, l.credit, a.code, a.name, a.type FROM transaction_lines l "
                          "JOIN accounts a ON a.id = l.account_id WHERE l.account_id <> ?1 AND l.transaction_id IN "
                          "(SELECT b.transaction_id FROM transaction_lines b JOIN transactions t ON t.id = b.transaction_id "
                          "WHERE b.account_id = ?1 AND t.date >= ?2 AND t.date <= ?3) ORDER BY l.transaction_id, l.id");
  // The query uses ?1 twice, and this one bind fills both places.
  bind_period(query, bank, start, end);
  std::map<std::int64_t, std::vector<Offset>> offsets;
  while (query.executeStep()) {
    offsets[query.getColumn(0).getInt64()].push_back({query.getColumn(1).getInt64(), query.getColumn(2).getInt64(),
                                                      column_text(query.getColumn(3)), column_text(query.getColumn(4)),
                                                      column_text(query.getColumn(5))});
  }
  return offsets;
}

// The pairs (label, flows) for the figures, and the same as objects
// (account_rows) for the page, which cannot take a pair apart.
Json summary_json(const char* label, TypeSummary& summary) {
  // Ranks accounts by the size of their net, whatever its sign: 500 in and 450 out nets 50 and
  // comes after a plain 200 out. Ties keep the order first met. The caller's summary is itself
  // reordered.
  std::stable_sort(summary.accounts.begin(), summary.accounts.end(), [](const AccountFlow& a, const AccountFlow& b) {
    return magnitude(subtract_cents(a.in, a.out)) > magnitude(subtract_cents(b.in, b.out));
  });
  Json accounts = Json::array();
  Json account_rows = Json::array();
  for (const AccountFlow& a : summary.accounts) {
    Json flow = Json::object();
    put(flow, "in", a.in);
    put(flow, "out", a.out);
    // The flow is copied into the pair before its label is added, so the pair's object holds
    // amounts only. The labelled object then goes to account_rows.
    accounts.push_back(Json::array({a.label, flow}));
    flow["label"] = a.label;
    account_rows.push_back(std::move(flow));
  }
  Json values = {{"label", label}, {"count", summary.count}, {"accounts", std::move(accounts)},
                 {"account_rows", std::move(account_rows)}};
  put(values, "inflow", summary.inflow);
  put(values, "outflow", summary.outflow);
  put(values, "net", subtract_cents(summary.inflow, summary.outflow));
  return values;
}

Json row_json(const BankRow& row, const std::vector<Offset>& offsets) {
  Json values = {{"id", row.id}, {"date", row.date}, {"description", row.description},
                 {"reference", row.reference}, {"batch_id", row.batch_id}, {"offsets", Json::array()}};
  put(values, "bank_debit", row.debit);
  put(values, "bank_credit", row.credit);
  put(values, "bank_delta", row.delta());
  for (const Offset& o : offsets) {
    Json offset = {{"code", o.code}, {"name", o.name}, {"type", o.type}};
    put(offset, "debit", o.debit);
    put(offset, "credit", o.credit);
    values["offsets"].push_back(std::move(offset));
  }
  return values;
}

}  // namespace

std::optional<Json> cash_diagnostics(SQLite::Database& db, const std::string& today) {
  // The bank is the active account with code 1000, the lowest id if there are several. Without one
  // there is no report at all.
  SQLite::Statement found(db, "SELECT id, name, code FROM accounts WHERE code = '1000' AND is_active = 1 ORDER BY id LIMIT 1");
  if (!found.executeStep()) return std::nullopt;
  const std::int64_t bank = found.getColumn(0).getInt64();
  // Takes the year from the first four characters, so today must be an ISO date: "2025-06-30"
  // gives "2025-01-01".
  const std::string start = today.substr(0, 4) + "-01-01";

  // The opening balance stops before 1 January and the current one includes today, so their
  // difference covers the same days as the rows read below. An opening of 1000 and a current
  // balance of 1450 give a change of 450.
  const Cents opening = bank_balance(db, bank, "<", start);
  const Cents current = bank_balance(db, bank, "<=", today);
  const Cents change = subtract_cents(current, opening);
  const std::vector<BankRow> rows = bank_rows(db, bank, start, today);
  const std::map<std::int64_t, std::vector<Offset>> offsets = offsets_by_entry(db, bank, start, today);
  // Stands in for entries that have no line on another account. It is a named variable because the
  // lambda returns a reference, which must outlive the call.
  const std::vector<Offset> none;
  auto offsets_of = [&](const BankRow& row) -> const std::vector<Offset>& {
    const auto it = offsets.find(row.id);
    return it == offsets.end() ? none : it->second;
  };

  std::map<std::string, TypeSummary> by_type;
  for (const BankRow& row : rows) {
    // The bank line's direction decides which side of the other lines counts: their credits when
    // money came in, their debits otherwise. A delta of zero is treated as outflow.
    const bool money_in = row.delta() > 0;
    for (const Offset& o : offsets_of(row)) {
      TypeSummary& summary = by_type[o.type];
      AccountFlow& account = summary.account(o.code + " - " + o.name);
      if (money_in) {
        summary.inflow = add_cents(summary.inflow, o.credit);
        account.in = add_cents(account.in, o.credit);
      } else {
        summary.outflow = add_cents(summary.outflow, o.debit);
        account.out = add_cents(account.out, o.debit);
      }
      // Counts lines on other accounts, not entries: a payment split over two expense accounts
      // adds 2.
      ++summary.count;
    }
  }
  Json ordered = Json::array();
  Json type_rows = Json::array();
  Cents explained = 0;
  // Starts at 1 because share_of divides by it; with no flows at all it would otherwise be 0.
  Cents widest = 1;  // the longest bar of the page's chart
  for (const auto& [type, summary] : by_type) widest = std::max({widest, summary.inflow, summary.outflow});
  for (const auto& [type, label] : TYPE_LABELS) {
    const auto it = by_type.find(type);
    if (it == by_type.end()) continue;
    explained = add_cents(explained, subtract_cents(it->second.inflow, it->second.outflow));
    Json summary = summary_json(label, it->second);
    // Copied before the type and bar widths are added, so those appear in type_rows only.
    ordered.push_back(Json::array({type, summary}));
    summary["type"] = type;
    // Rounded to the nearest whole percent: 25000 cents against a widest bar of 40000 is 62.5,
    // shown as 63.
    summary["in_pct"] = share_of(it->second.inflow, widest);
    summary["out_pct"] = share_of(it->second.outflow, widest);
    type_rows.push_back(std::move(summary));
  }

  // Pointers into rows, which stays unchanged until the end of the function. The stable sort keeps
  // movements of equal size in the order of the query, newest first.
  std::vector<const BankRow*> largest;
  for (const BankRow& row : rows) largest.push_back(&row);
  std::stable_sort(largest.begin(), largest.end(),
                   [](const BankRow* a, const BankRow* b) { return magnitude(a->delta()) > magnitude(b->delta()); });
  // Only ever shortens the list: resizing a shorter one would pad it with null pointers, which the
  // loop below would dereference.
  if (largest.size() > TOP_MOVEMENTS) largest.resize(TOP_MOVEMENTS);
  Json top = Json::array();
  for (const BankRow* row : largest) top.push_back(row_json(*row, offsets_of(*row)));

  Json values = {{"bank", {{"id", bank}, {"name", column_text(found.getColumn(1))}, {"code", column_text(found.getColumn(2))}}},
                 {"period_start", start},
                 {"period_end", today},
                 {"ordered_types", std::move(ordered)},
                 {"type_rows", std::move(type_rows)},
                 {"top_txns", std::move(top)},
                 {"total_bank_txns", rows.size()},
                 {"shown_txns", largest.size()}};
  put(values, "opening_bank", opening);
  put(values, "current_bank", current);
  put(values, "ytd_change", change);
  // Zero when the counted flows account for the whole change. A receipt of 970 posted as income of
  // 1000 less a fee of 30 counts only the credit of 1000, which leaves a residual of -30.
  const Cents residual = subtract_cents(change, explained);
  put(values, "identity_residual", residual);
  values["unexplained"] = residual != 0;
  return values;
}

}  // namespace quilby
