/*
 * Builds the filtered transaction list, newest first, in stages that each work on the rows of the
 * one before. The filter becomes a Condition, whose SQL text and bound values are used first for
 * the page and again to fetch the rest of any batch the page touches. Lines are attached after
 * that, then running balances when one account is asked for. The row set must be complete before
 * lines are attached, because that step keeps pointers into it.
 */
#include "ledger/transaction_list.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/json.h"
#include "base/text.h"
#include "ledger/line_segment.h"
#include "ledger/month_totals.h"

namespace quilby {

namespace {

// The WHERE clause of a filter, fixed text with its values bound in order.
struct Condition {
  // Holds one bare ? for each function in binds, in the same order. Text appended directly to sql
  // must push its values too, or every later value lands on the wrong parameter.
  std::string sql;
  std::vector<std::function<void(SQLite::Statement&, int)>> binds;

  void add(const std::string& clause, std::function<void(SQLite::Statement&, int)> bind = nullptr) {
    sql += " AND " + clause;
    // A clause without a parameter passes no bind, so it takes up no index.
    if (bind) binds.push_back(std::move(bind));
  }
  int bind_all(SQLite::Statement& statement) const {
    int index = 1;
    for (const auto& bind : binds) bind(statement, index++);
    // The first free index, which callers use for the parameters they put after the filter.
    return index;
  }
};

std::function<void(SQLite::Statement&, int)> text(std::string value) {
  return [value = std::move(value)](SQLite::Statement& s, int i) { s.bind(i, value); };
}

// Search text that reads as an amount ("1,200.5", "$75"): its cents, so a
// search finds the lines of that amount. At most two decimals and 15 digits.
std::optional<Cents> search_amount(std::string_view typed) {
  std::string digits;
  int decimals = -1;
  for (char c : trimmed(typed)) {
    if (c == ',' || (c == '$' && digits.empty())) continue;
    // A second point, a third decimal, a minus sign or a letter each falls through to nullopt, and
    // the search is then by text only.
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9' && decimals < 2 && digits.size() < 15) {
      digits += c;
      if (decimals >= 0) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  Cents cents = std::stoll(digits);
  // Scales to cents: "1,200.5" leaves digits 12005 with one decimal and gives 120050, while "$75"
  // has none and gives 7500. Fifteen digits times 100 still fit in 64 bits.
  for (int i = std::max(decimals, 0); i < 2; ++i) cents *= 10;
  return cents;
}

// Whether an account's entries are fewer than a walk down the date index
// would visit to fill the page: then they are better fetched by account.
bool few_entries(SQLite::Database& db, std::int64_t account_id, int limit) {
  const double on_account = static_cast<double>(account_lines(db, account_id));
  const double entries = static_cast<double>(db.execAndGet("SELECT COALESCE(MAX(id), 0) FROM transactions").getInt64());
  // With n lines spread evenly, a walk by date visits about limit * entries / n entries to fill
  // the page, against n by account; multiplying out avoids the division. For a limit of 100 and a
  // highest id of 40000, fewer than 2000 lines favour the account. Doubles keep the products from
  // overflowing.
  return on_account * on_account < static_cast<double>(limit) * entries;
}

Condition filter_condition(SQLite::Database& db, const TransactionFilter& filter) {
  Condition where;
  if (filter.start) where.add("t.date >= ?", text(*filter.start));
  if (filter.end) where.add("t.date <= ?", text(*filter.end));
  // A property's journal holds every entry with a line of that property.
  if (filter.property) {
    where.add("EXISTS (SELECT 1 FROM transaction_lines l WHERE l.transaction_id = t.id AND " + LINE_SEGMENT_SQL +
                  " = ?)",
              text(*filter.property));
  }
  if (filter.untagged_expenses) {
    where.add("EXISTS (SELECT 1 FROM transaction_lines l JOIN accounts ae ON ae.id = l.account_id "
              "WHERE l.transaction_id = t.id AND ae.type = 'expense' AND " + LINE_SEGMENT_SQL + " = '')");
  }
  // The parenthesis opened here is closed after the last alternative; without it the ORs would
  // escape the other filters. Each alternative binds its own copy of the text.
  if (filter.search) {
    // lower() folds ASCII letters only, which is the promised matching.
    where.add("(instr(lower(t.description), lower(?)) > 0", text(*filter.search));
    where.sql += " OR instr(lower(t.reference), lower(?)) > 0";
    where.binds.push_back(text(*filter.search));
    where.sql += " OR EXISTS (SELECT 1 FROM transaction_lines lm WHERE lm.transaction_id = t.id AND "
                 "instr(lower(lm.memo), lower(?)) > 0)";
    where.binds.push_back(text(*filter.search));
    if (const std::optional<Cents> amount = search_amount(*filter.search)) {
      where.sql += " OR EXISTS (SELECT 1 FROM transaction_lines lm WHERE lm.transaction_id = t.id AND "
                   "(lm.debit = ? OR lm.credit = ?))";
      // Debit and credit each have their own ?, so the same amount is bound twice.
      for (int side = 0; side < 2; ++side) {
        where.binds.push_back([cents = *amount](SQLite::Statement& s, int i) { s.bind(i, cents); });
      }
    }
    where.sql += ")";
  }
  // Both account forms select the same entries and differ only in how SQLite reaches them. Without
  // an account, an entry still needs at least one line to be listed.
  if (filter.account_id) {
    const std::int64_t account = *filter.account_id;
    auto bind = [account](SQLite::Statement& s, int i) { s.bind(i, account); };
    if (few_entries(db, account, filter.limit)) {
      where.add("t.id IN (SELECT la.transaction_id FROM transaction_lines la WHERE la.account_id = ?)", bind);
    } else {
      // The unary plus keeps each probe on the entry's own lines, not on the account's.
      where.add("EXISTS (SELECT 1 FROM transaction_lines la WHERE la.transaction_id = t.id AND +la.account_id = ?)",
                bind);
    }
  } else {
    where.add("EXISTS (SELECT 1 FROM transaction_lines la WHERE la.transaction_id = t.id)");
  }
  return where;
}

// Ends in WHERE 1 so that each clause can simply start with AND. read_entries reads the columns by
// position, so change the two together. The total is the sum of the debits alone, since adding the
// credits would count a balanced entry twice.
constexpr const char* ENTRY_COLUMNS =
    "SELECT t.id, t.date, t.description, t.reference, t.notes, t.property_tag, t.batch_id, "
    "(SELECT COALESCE(SUM(l.debit), 0) FROM transaction_lines l WHERE l.transaction_id = t.id) "
    "FROM transactions t WHERE 1";

void read_entries(SQLite::Statement& query, std::vector<ListedTransaction>& out) {
  // Rows are appended to what out already holds, which complete_batches relies on.
  while (query.executeStep()) {
    ListedTransaction row;
    row.id = query.getColumn(0).getInt64();
    row.date = column_text(query.getColumn(1));
    row.description = column_text(query.getColumn(2));
    row.reference = column_text(query.getColumn(3));
    row.notes = column_text(query.getColumn(4));
    row.property_tag = column_text(query.getColumn(5));
    if (!query.getColumn(6).isNull()) row.batch_id = query.getColumn(6).getString();
    row.total_amount = query.getColumn(7).getInt64();
    out.push_back(std::move(row));
  }
}

// The ids travel as one JSON text for json_each, so the SQL and its parameter count stay the same
// for any number of rows.
std::string id_array(const std::vector<ListedTransaction>& rows) {
  Json ids = Json::array();
  for (const ListedTransaction& row : rows) ids.push_back(row.id);
  return ids.dump();
}

// The other members of the page's batches that match the same filter.
void complete_batches(SQLite::Database& db, const Condition& where, std::vector<ListedTransaction>& rows) {
  Json batches = Json::array();
  std::unordered_set<std::string> seen;
  for (const ListedTransaction& row : rows) {
    if (row.batch_id && seen.insert(*row.batch_id).second) batches.push_back(*row.batch_id);
  }
  if (batches.empty()) return;
  // The page's own ids are excluded to avoid duplicates. No LIMIT applies, so a page of 50 with
  // three more batch members returns 53 rows.
  SQLite::Statement query(db, std::string(ENTRY_COLUMNS) + where.sql +
                                  " AND t.batch_id IN (SELECT value FROM json_each(?)) "
                                  "AND t.id NOT IN (SELECT value FROM json_each(?))");
  const int next = where.bind_all(query);
  query.bind(next, batches.dump());
  query.bind(next + 1, id_array(rows));
  const std::size_t page = rows.size();
  read_entries(query, rows);
  if (rows.size() == page) return;
  // The added rows sit after the page, so everything is put back into the order of the page query:
  // date, then id, both descending.
  std::sort(rows.begin(), rows.end(), [](const ListedTransaction& a, const ListedTransaction& b) {
    return a.date != b.date ? a.date > b.date : a.id > b.id;
  });
}

void attach_lines(SQLite::Database& db, std::vector<ListedTransaction>& rows) {
  std::unordered_map<std::int64_t, ListedTransaction*> by_id;
  // These pointers hold only while rows does not grow, so batches must be completed first.
  for (ListedTransaction& row : rows) by_id[row.id] = &row;
  // The LEFT JOIN keeps a line even when its account row is not found.
  SQLite::Statement query(db,
                          "SELECT l.transaction_id, l.id, l.debit, l.credit, l.memo, l.cleared, l.account_id, "
                          "a.code, a.name, a.type, a.is_bank, COALESCE(l.segment, '') "
                          "FROM transaction_lines l LEFT JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.transaction_id IN (SELECT value FROM json_each(?)) ORDER BY l.id");
  query.bind(1, id_array(rows));
  while (query.executeStep()) {
    ListedLine line;
    line.id = query.getColumn(1).getInt64();
    line.debit = query.getColumn(2).getInt64();
    line.credit = query.getColumn(3).getInt64();
    line.memo = column_text(query.getColumn(4));
    line.cleared = query.getColumn(5).getInt64() != 0;
    line.account_id = query.getColumn(6).getInt64();
    line.account_code = column_text(query.getColumn(7));
    line.account_name = column_text(query.getColumn(8));
    line.account_type = column_text(query.getColumn(9));
    line.account_is_bank = query.getColumn(10).getInt64() != 0;
    line.segment = query.getColumn(11).getString();
    by_id.at(query.getColumn(0).getInt64())->lines.push_back(std::move(line));
  }
}

void attach_balances(SQLite::Database& db, std::int64_t account_id, std::vector<ListedTransaction>& rows) {
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const ListedTransaction& row : rows) ids.push_back(row.id);
  // Runs after the batches are completed, so their added members get balances too. An added member
  // is found by the same account filter, and a row without a figure gets zeros.
  const RunningBalances balances = account_running_balances(db, account_id, ids);
  for (ListedTransaction& row : rows) {
    auto it = balances.find(row.id);
    row.running = it == balances.end() ? RunningBalance{} : it->second;
  }
}

// Whether any description, reference or memo holds the searched text; when
// none does, only an amount can match.
bool some_text_holds(SQLite::Database& db, const std::string& search) {
  SQLite::Statement query(db, "SELECT EXISTS (SELECT 1 FROM search_texts WHERE instr(text, lower(?)) > 0)");
  query.bind(1, search);
  // EXISTS yields exactly one row, so the step's result needs no test.
  query.executeStep();
  return query.getColumn(0).getInt() != 0;
}

}  // namespace

std::vector<ListedTransaction> list_transactions(SQLite::Database& db, const TransactionFilter& filter) {
  // Spares the full filter query when nothing can match. A search that reads as an amount must
  // skip this shortcut, because it can still match a line's debit or credit without appearing in
  // any text.
  if (filter.search && !filter.search->empty() && !search_amount(*filter.search) &&
      !some_text_holds(db, *filter.search)) {
    return {};
  }
  const Condition where = filter_condition(db, filter);
  SQLite::Statement query(db, std::string(ENTRY_COLUMNS) + where.sql + " ORDER BY t.date DESC, t.id DESC LIMIT ?");
  // bind_all fills the filter's parameters and returns the index of the LIMIT that follows them.
  query.bind(where.bind_all(query), filter.limit);
  std::vector<ListedTransaction> rows;
  read_entries(query, rows);
  if (rows.empty()) return rows;
  complete_batches(db, where, rows);
  attach_lines(db, rows);
  if (filter.account_id) attach_balances(db, *filter.account_id, rows);
  return rows;
}

}  // namespace quilby
