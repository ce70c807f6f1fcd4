#include "reports/cash_basis.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "ledger/line_segment.h"

namespace quilby {

namespace {

bool has_columns(SQLite::Database& db, const std::string& table, std::initializer_list<std::string_view> columns) {
  SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
  info.bind(1, table);
  std::set<std::string, std::less<>> present;
  while (info.executeStep()) present.insert(info.getColumn(0).getString());
  for (std::string_view column : columns) {
    if (!present.contains(column)) return false;
  }
  return true;
}

struct AccountFacts {
  std::string code, name, type, stored_line;
};

using BucketKey = std::pair<std::int64_t, std::string>;  // account id, property tag

// Ledger lines and document payments that share an account and tag meet in one bucket: 200
// credited by the ledger and 300 by an invoice payment make one row with 500 credit.
struct Buckets {
  std::map<BucketKey, std::pair<Cents, Cents>> sums;  // debits, credits

  void add(std::int64_t account, const std::string& tag, Cents debit, Cents credit) {
    auto& [dr, cr] = sums[{account, tag}];
    dr = add_cents(dr, debit);
    cr = add_cents(cr, credit);
  }
};

std::map<std::int64_t, AccountFacts> account_facts(SQLite::Database& db) {
  std::map<std::int64_t, AccountFacts> facts;
  SQLite::Statement query(db, "SELECT id, code, name, type, COALESCE(schedule_e_line, '') FROM accounts");
  while (query.executeStep()) {
    facts[query.getColumn(0).getInt64()] = {query.getColumn(1).getString(), query.getColumn(2).getString(),
                                            query.getColumn(3).getString(), query.getColumn(4).getString()};
  }
  return facts;
}

// One SELECT of every id invoices and bills post and void with, from the
// tables and columns this database has; "" when it has none of them.
std::string excluded_ids_select(SQLite::Database& db) {
  // The IS NOT NULL tests are essential: a single null in the list would make NOT IN true for no
  // entry, and the ledger part would come out empty. Names are joined into the text because SQL
  // cannot bind identifiers; they come only from the literals here.
  std::string select;
  for (const char* table : {"invoices", "bills"}) {
    for (const char* column : {"txn_id", "void_txn_id"}) {
      if (!has_columns(db, table, {column})) continue;
      if (!select.empty()) select += " UNION ";
      select += std::string("SELECT ") + column + " FROM " + table + " WHERE " + column + " IS NOT NULL";
    }
  }
  return select;
}

// Rule 2 of the cash basis with the accrual postings left out, and the whole
// of the accrual basis when `excluded_select` is empty.
void add_ledger_lines(SQLite::Database& db, const std::string& start, const std::string& end,
                      const std::string& excluded_select, Buckets& buckets) {
  SQLite::Statement query(
      db, "SELECT l.account_id, " + LINE_SEGMENT_SQL + ", SUM(COALESCE(l.debit, 0)), SUM(COALESCE(l.credit, 0)) "
          "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
          "JOIN accounts a ON a.id = l.account_id "
          "WHERE a.type IN ('income', 'expense') AND t.date >= ? AND t.date <= ?" +
              (excluded_select.empty() ? std::string() : " AND t.id NOT IN (" + excluded_select + ")") +
              " GROUP BY l.account_id, " + LINE_SEGMENT_SQL);
  query.bind(1, start);
  query.bind(2, end);
  while (query.executeStep()) {
    buckets.add(query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getInt64(),
                query.getColumn(3).getInt64());
  }
}

struct DocumentKind {
  const char* documents;
  const char* lines;
  const char* payments;
  const char* foreign_key;
  const char* account_column;
  const char* credits;  // applications that settle the document as payments do; nullptr for none
};

constexpr DocumentKind kInvoices{"invoices",   "invoice_lines",     "invoice_payments",
                                 "invoice_id", "income_account_id", nullptr};
constexpr DocumentKind kBills{"bills",   "bill_lines",         "bill_payments",
                              "bill_id", "expense_account_id", "vendor_credit_applications"};

// What settled documents in the range: the payments, and the credits applied
// to them on their dates. A credit's own posting counts on its own date under
// rule 2, so a bill settled partly by credit counts in full here and the
// credit takes its part back: the bill shows the cash that left.
std::string settlements_sql(SQLite::Database& db, const DocumentKind& kind) {
  std::string sql = std::string("SELECT ") + kind.foreign_key + ", amount_cents, paid_date FROM " + kind.payments;
  if (kind.credits && has_columns(db, kind.credits, {kind.foreign_key, "amount_cents", "applied_date"})) {
    sql += std::string(" UNION ALL SELECT ") + kind.foreign_key + ", amount_cents, applied_date FROM " + kind.credits;
  }
  return sql;
}

// Rule 3: the money paid on documents in the range, spread over their lines.
void add_document_payments(SQLite::Database& db, detail::SettledDocuments documents, const std::string& start,
                           const std::string& end, Buckets& buckets) {
  // Money paid on an invoice credits its income lines; on a bill it debits the expenses.
  const bool payment_is_credit = documents == detail::SettledDocuments::invoices;
  detail::for_each_settlement(db, documents, start, end,
                              [&](std::int64_t, Cents, const std::vector<detail::SettledLine>& lines) {
                                for (const detail::SettledLine& line : lines) {
                                  if (payment_is_credit)
                                    buckets.add(line.account, line.segment, 0, line.share);
                                  else
                                    buckets.add(line.account, line.segment, line.share, 0);
                                }
                              });
}

}  // namespace

namespace detail {

// Runs by itself the same SELECT that add_ledger_lines embeds, so both name the same entries.
std::set<std::int64_t> excluded_txn_ids(SQLite::Database& db) {
  std::set<std::int64_t> ids;
  const std::string select = excluded_ids_select(db);
  if (select.empty()) return ids;
  SQLite::Statement query(db, select);
  while (query.executeStep()) ids.insert(query.getColumn(0).getInt64());
  return ids;
}

void for_each_settlement(SQLite::Database& db, SettledDocuments documents, const std::string& start,
                         const std::string& end,
                         const std::function<void(std::int64_t, Cents, const std::vector<SettledLine>&)>& visit) {
  const DocumentKind& kind = documents == SettledDocuments::invoices ? kInvoices : kBills;
  if (!has_columns(db, kind.documents, {"id", "property_tag"}) ||
      !has_columns(db, kind.payments, {kind.foreign_key, "amount_cents", "paid_date"}) ||
      !has_columns(db, kind.lines, {"id", kind.foreign_key, "amount_cents", kind.account_column})) {
    return;
  }
  SQLite::Statement payments(db, std::string("SELECT d.id, p.amount_cents FROM (") + settlements_sql(db, kind) +
                                     ") p JOIN " + kind.documents + " d ON d.id = p." + kind.foreign_key +
                                     " WHERE p.paid_date >= ? AND p.paid_date <= ?");
  payments.bind(1, start);
  payments.bind(2, end);
  // Each share goes to its line's own Segment, else the document's.
  const std::string segment =
      has_columns(db, kind.lines, {"segment"}) ? segment_of("l", "d") : std::string("COALESCE(d.property_tag, '')");
  SQLite::Statement lines(db, std::string("SELECT l.") + kind.account_column + ", l.amount_cents, " + segment +
                                  " FROM " + kind.lines + " l JOIN " + kind.documents + " d ON d.id = l." +
                                  kind.foreign_key + " WHERE l." + kind.foreign_key + " = ? ORDER BY l.id");
  std::vector<SettledLine> settled;
  std::vector<Cents> amounts;
  while (payments.executeStep()) {
    const std::int64_t document = payments.getColumn(0).getInt64();
    const Cents paid = payments.getColumn(1).getInt64();
    settled.clear();
    amounts.clear();
    lines.bind(1, document);
    while (lines.executeStep()) {
      settled.push_back(
          {lines.getColumn(0).getInt64(), lines.getColumn(1).getInt64(), 0, lines.getColumn(2).getString()});
      amounts.push_back(settled.back().amount);
    }
    lines.reset();
    const std::vector<Cents> shares = spread_payment(paid, amounts);
    for (std::size_t i = 0; i < shares.size(); ++i) settled[i].share = shares[i];
    visit(document, paid, settled);
  }
}

// Paying 100 on three equal lines gives 33, 33 and 34. Paying 5 on two equal lines gives 2 and 3,
// since 2.5 rounds to the even 2.
std::vector<Cents> spread_payment(Cents paid, const std::vector<Cents>& line_amounts) {
  std::vector<Cents> shares(line_amounts.size(), 0);
  Cents total = 0;
  for (Cents amount : line_amounts) total = add_cents(total, amount);
  // Guards the division below and the call to back(), which needs at least one line.
  if (total == 0 || shares.empty()) return shares;
  Cents running = 0;
  for (std::size_t i = 0; i + 1 < line_amounts.size(); ++i) {
    const double exact = static_cast<double>(paid) * static_cast<double>(line_amounts[i]) / static_cast<double>(total);
    shares[i] = static_cast<Cents>(std::nearbyint(exact));  // the default rounding mode: half to even
    running += shares[i];
  }
  // Taking the remainder, rather than a rounded share, is what makes the sum exact.
  shares.back() = paid - running;
  return shares;
}

}  // namespace detail

std::vector<IncomeExpenseRow> income_expense_rows(SQLite::Database& db, const std::string& start,
                                                  const std::string& end, std::string_view basis) {
  Buckets buckets;
  if (basis == CASH) {
    add_ledger_lines(db, start, end, excluded_ids_select(db), buckets);
    add_document_payments(db, detail::SettledDocuments::invoices, start, end, buckets);
    add_document_payments(db, detail::SettledDocuments::bills, start, end, buckets);
  } else {
    add_ledger_lines(db, start, end, "", buckets);
  }
  const std::map<std::int64_t, AccountFacts> facts = account_facts(db);
  std::vector<IncomeExpenseRow> rows;
  rows.reserve(buckets.sums.size());
  for (const auto& [key, sums] : buckets.sums) {
    const auto found = facts.find(key.first);
    if (found == facts.end()) continue;
    const AccountFacts& account = found->second;
    // A paid line on an asset, liability or equity account moved the balance
    // sheet, not income: its share counted toward the payment and stops here.
    if (account.type != "income" && account.type != "expense") continue;
    rows.push_back({key.first, account.code, account.name, account.type, account.stored_line, key.second,
                    sums.first, sums.second});
  }
  return rows;
}

}  // namespace quilby
