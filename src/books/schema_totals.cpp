// Running totals of the lines per account and calendar month, kept by triggers
// in the same statement as every change to lines or entry dates. They are
// derived data: dropped and rebuilt whenever missing or out of step.
#include <string>

#include <SQLiteCpp/Statement.h>

#include "books/schema.h"
#include "books/schema_parts.h"

namespace quilby {
namespace {

constexpr char kTable[] =
    "CREATE TABLE account_month_totals ("
    "account_id INTEGER NOT NULL, month TEXT NOT NULL, "
    "debits INTEGER NOT NULL DEFAULT 0, credits INTEGER NOT NULL DEFAULT 0, "
    "line_count INTEGER NOT NULL DEFAULT 0, "
    "PRIMARY KEY (account_id, month)) WITHOUT ROWID";

// Adds (sign +) or takes off (sign -) the lines a SELECT yields as
// (account_id, month, debits, credits, line_count).
std::string adjust(const std::string& rows, char sign) {
  const std::string s(1, sign);
  return "INSERT INTO account_month_totals (account_id, month, debits, credits, line_count) "
         "SELECT account_id, month, " + s + "d, " + s + "c, " + s + "n FROM (" + rows +
         ") WHERE n IS NOT NULL ON CONFLICT (account_id, month) DO UPDATE SET "
         "debits = debits + excluded.debits, credits = credits + excluded.credits, "
         "line_count = line_count + excluded.line_count;";
}

// One line, when its entry still exists (a cascade from a deleted entry runs
// after the entry is gone: the entry's own trigger has taken its lines off).
std::string one_line(const char* row) {
  const std::string r = row;
  return "SELECT " + r + ".account_id AS account_id, substr(t.date, 1, 7) AS month, COALESCE(" + r +
         ".debit, 0) AS d, COALESCE(" + r + ".credit, 0) AS c, 1 AS n FROM transactions t WHERE t.id = " + r +
         ".transaction_id";
}

// Every line of an entry, dated `date`.
std::string entry_lines(const char* date, const char* id) {
  return std::string("SELECT account_id, substr(") + date + ", 1, 7) AS month, SUM(COALESCE(debit, 0)) AS d, "
         "SUM(COALESCE(credit, 0)) AS c, COUNT(*) AS n FROM transaction_lines WHERE transaction_id = " + id +
         " GROUP BY account_id";
}

struct TotalsTrigger {
  const char* name;
  std::string sql;
};

std::vector<TotalsTrigger> triggers() {
  return {
      {"trg_amt_line_insert", "AFTER INSERT ON transaction_lines BEGIN " + adjust(one_line("NEW"), '+') + " END"},
      {"trg_amt_line_delete", "AFTER DELETE ON transaction_lines BEGIN " + adjust(one_line("OLD"), '-') + " END"},
      {"trg_amt_line_update",
       "AFTER UPDATE OF account_id, debit, credit, transaction_id ON transaction_lines BEGIN " +
           adjust(one_line("OLD"), '-') + " " + adjust(one_line("NEW"), '+') + " END"},
      {"trg_amt_txn_delete",
       "BEFORE DELETE ON transactions BEGIN " + adjust(entry_lines("OLD.date", "OLD.id"), '-') + " END"},
      {"trg_amt_txn_date",
       "AFTER UPDATE OF date ON transactions WHEN substr(OLD.date, 1, 7) IS NOT substr(NEW.date, 1, 7) BEGIN " +
           adjust(entry_lines("OLD.date", "NEW.id"), '-') + " " + adjust(entry_lines("NEW.date", "NEW.id"), '+') +
           " END"},
  };
}

constexpr char kFromLines[] =
    "SELECT l.account_id, substr(t.date, 1, 7), SUM(COALESCE(l.debit, 0)), SUM(COALESCE(l.credit, 0)), COUNT(*) "
    "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id GROUP BY l.account_id, "
    "substr(t.date, 1, 7)";

// Rows left at zero by removals are kept: they count as absent.
constexpr char kLive[] = "(line_count <> 0 OR debits <> 0 OR credits <> 0)";

bool complete(SQLite::Database& db) {
  if (!db.tableExists("account_month_totals")) return false;
  for (const auto& trigger : triggers()) {
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = ?");
    query.bind(1, trigger.name);
    if (!query.executeStep()) return false;
  }
  return true;
}

// Per account only: one pass over the covering index of the lines, cheap
// enough for every unlock. The months are compared by the full check.
bool accounts_in_step(SQLite::Database& db) {
  const std::string sql =
      "WITH l AS MATERIALIZED (SELECT account_id, SUM(COALESCE(debit, 0)) AS d, SUM(COALESCE(credit, 0)) AS c, "
      "COUNT(*) AS n FROM transaction_lines GROUP BY account_id), "
      "m AS MATERIALIZED (SELECT account_id, SUM(debits) AS d, SUM(credits) AS c, SUM(line_count) AS n "
      "FROM account_month_totals WHERE " + std::string(kLive) + " GROUP BY account_id) "
      "SELECT NOT EXISTS (SELECT * FROM l EXCEPT SELECT * FROM m) AND NOT EXISTS (SELECT * FROM m EXCEPT SELECT * FROM l)";
  return db.execAndGet(sql).getInt() != 0;
}

}  // namespace

void rebuild_account_month_totals(SQLite::Database& db) {
  for (const auto& trigger : triggers()) db.exec(std::string("DROP TRIGGER IF EXISTS ") + trigger.name);
  db.exec("DROP TABLE IF EXISTS account_month_totals");
  db.exec(kTable);
  db.exec(std::string("INSERT INTO account_month_totals (account_id, month, debits, credits, line_count) ") +
          kFromLines);
  for (const auto& trigger : triggers())
    db.exec(std::string("CREATE TRIGGER ") + trigger.name + " " + trigger.sql);
}

bool account_month_totals_in_step(SQLite::Database& db) {
  if (!complete(db)) return false;
  const std::string live = kLive;
  const std::string sql =
      std::string("SELECT NOT EXISTS (") + kFromLines +
      " EXCEPT SELECT account_id, month, debits, credits, line_count FROM account_month_totals WHERE " + live +
      ") AND NOT EXISTS (SELECT account_id, month FROM account_month_totals WHERE " + live +
      " EXCEPT SELECT l.account_id, substr(t.date, 1, 7) FROM transaction_lines l "
      "JOIN transactions t ON t.id = l.transaction_id)";
  return db.execAndGet(sql).getInt() != 0;
}

namespace detail {

void keep_account_month_totals(SQLite::Database& db, bool by_month) {
  if (!complete(db) || !accounts_in_step(db) || (by_month && !account_month_totals_in_step(db))) {
    rebuild_account_month_totals(db);
  }
}

}  // namespace detail
}  // namespace quilby
