// Times the import of generated bank CSV files of 10,000 and 100,000 rows as
// the two requests run it, into a company with a history to suggest from:
// the parse (file read through a column layout, preview built and written as
// JSON) and the execute (body parsed as the request pipeline does it, rows
// read, accounts created, one entry per row through post_entry). When
// hledger is installed, its conversion of the same file is timed in the same
// run. Beside them, the execute's peak memory beside the database, and the
// floor any import into these books has: the same entries inserted straight
// into the same tables, 64 rows to a prepared statement reused, in one
// transaction. Prints figures and what misses a target; exits non-zero when a
// run fails or, on the larger file, parse plus execute takes more than 1.5
// times the floor or the peak memory passes twice the database.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_memory.h"
#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "io/column_layout.h"
#include "io/import_execute.h"
#include "io/import_preview.h"
#include "io/import_request.h"
#include "io/mapped_csv.h"
#include "shell/body_json.h"
#include "vault/working_db.h"

namespace {

namespace fs = std::filesystem;
using quilby::Json;

// The bar, set for the larger file: parse plus execute at least this many
// times faster than hledger's conversion.
constexpr double TARGET_RATIO = 30;
constexpr int TARGET_ROWS = 100000;
constexpr std::int64_t HISTORY_ENTRIES = 20000;
// Parse plus execute against the floor, and the execute's peak memory against the database.
constexpr double TARGET_FLOOR_RATIO = 1.5;
constexpr double TARGET_MEMORY_RATIO = 2.0;

const char* const PAYEES[] = {"HOME DEPOT #4122", "SHELL OIL 5678", "CITY WATER DEPT", "TENANT RENT", "AMAZON MKTPL",
                              "ACE PLUMBING", "COMCAST CABLE", "STATE FARM INS", "LOWES #1180", "PG&E UTILITY"};
const char* const CATEGORIES[] = {"Repairs", "Auto", "Utilities:Water", "Rental Income", "Supplies",
                                  "Repairs:Plumbing", "Utilities:Cable", "Insurance", "Repairs", "Utilities:Power"};

// Date, Description, Amount, Category: money in for the rent rows, out for the rest.
void write_csv(const fs::path& path, int rows) {
  std::ofstream out(path, std::ios::binary);
  out << "Date,Description,Amount,Category\r\n";
  char line[160];
  for (int i = 0; i < rows; ++i) {
    const int kind = i % 10;
    const long cents = 500 + (i * 7919L) % 250000;
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s %d,%s%ld.%02ld,%s\r\n", 2020 + (i / 9000) % 5,
                  1 + (i / 750) % 12, 1 + i % 28, PAYEES[kind], i % 37, kind == 3 ? "" : "-", cents / 100,
                  cents % 100, CATEGORIES[kind]);
    out << line;
  }
}

void write_hledger_rules(const fs::path& path) {
  std::ofstream out(path);
  out << "skip 1\nfields date, description, amount, category\ndate-format %Y-%m-%d\n"
         "account1 assets:checking\naccount2 expenses:%category\n";
}

bool hledger_installed() { return std::system("command -v hledger > /dev/null 2>&1") == 0; }

double seconds_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One account name decision per name, as the preview proposes them.
Json proposed_mapping(const Json& preview) {
  Json mapping = Json::object();
  for (const auto& [name, s] : preview["suggestions"].items()) {
    mapping[name] = s["matched_id"].is_null() ? Json{{"create", true}, {"acct_type", s["suggested_type"]}}
                                              : Json{{"account_id", s["matched_id"]}};
  }
  return mapping;
}

// An entry as the import stored it.
struct StoredEntry {
  std::string date, description, reference, notes, property_tag;
  std::optional<std::string> batch_id, import_fp;
  struct Line {
    std::int64_t account_id, debit, credit;
    std::string memo;
    std::int64_t cleared;
    std::optional<std::string> segment;
  };
  std::vector<Line> lines;
};

std::vector<StoredEntry> imported_entries(SQLite::Database& db) {
  std::vector<StoredEntry> entries;
  SQLite::Statement rows(db,
                         "SELECT t.id, t.date, t.description, t.reference, t.notes, t.property_tag, t.batch_id, "
                         "t.import_fp, l.account_id, l.debit, l.credit, l.memo, l.cleared, l.segment "
                         "FROM transactions t JOIN transaction_lines l ON l.transaction_id = t.id "
                         "WHERE t.import_fp IS NOT NULL ORDER BY t.id, l.id");
  const auto optional_text = [&](int column) {
    return rows.isColumnNull(column) ? std::nullopt : std::optional<std::string>(rows.getColumn(column).getString());
  };
  std::int64_t last = -1;
  while (rows.executeStep()) {
    if (rows.getColumn(0).getInt64() != last) {
      last = rows.getColumn(0).getInt64();
      entries.push_back({rows.getColumn(1).getString(), rows.getColumn(2).getString(), rows.getColumn(3).getString(),
                         rows.getColumn(4).getString(), rows.getColumn(5).getString(), optional_text(6),
                         optional_text(7), {}});
    }
    entries.back().lines.push_back({rows.getColumn(8).getInt64(), rows.getColumn(9).getInt64(),
                                    rows.getColumn(10).getInt64(), rows.getColumn(11).getString(),
                                    rows.getColumn(12).getInt64(), optional_text(13)});
  }
  return entries;
}

void bind_optional(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

// Rows per INSERT: many rows to a statement is the cheapest way into SQLite.
constexpr std::size_t GROUP = 64;

// "INSERT INTO table (columns) VALUES (?, ...), ..." for `rows` rows of `width` values.
std::string insert_sql(const char* table_and_columns, int width, std::size_t rows) {
  std::string tuple = "(";
  for (int i = 0; i < width; ++i) tuple += i ? ", ?" : "?";
  tuple += ")";
  std::string sql = std::string("INSERT INTO ") + table_and_columns + " VALUES ";
  for (std::size_t row = 0; row < rows; ++row) sql += (row ? ", " : "") + tuple;
  return sql;
}

// Takes the imported entries out again and times inserting them straight
// into the same tables in one transaction, GROUP rows to a statement, each
// statement prepared once and reused, with the ids chosen: SQLite's own work
// for these rows in these books, which no import can go below. Every column
// the import wrote is written again, and the search texts only the imported
// entries held are taken out first, so the triggers write them afresh as they
// did for the import.
double bare_insert_seconds(SQLite::Database& db) {
  const std::vector<StoredEntry> entries = imported_entries(db);
  db.exec(
      "DELETE FROM transaction_lines WHERE transaction_id IN (SELECT id FROM transactions WHERE import_fp IS NOT "
      "NULL); DELETE FROM transactions WHERE import_fp IS NOT NULL; "
      "DELETE FROM search_texts WHERE text NOT IN (SELECT lower(description) FROM transactions UNION "
      "SELECT lower(reference) FROM transactions UNION SELECT lower(memo) FROM transaction_lines)");
  // Above any id handed out, as AUTOINCREMENT would choose.
  const std::int64_t first_id =
      db.execAndGet(
            "SELECT MAX(COALESCE((SELECT MAX(id) FROM transactions), 0), "
            "COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'transactions'), 0)) + 1")
          .getInt64();
  // By row count: a full group's statements are prepared once.
  std::map<std::size_t, std::unique_ptr<SQLite::Statement>> entry_statements;
  std::map<std::size_t, std::unique_ptr<SQLite::Statement>> line_statements;
  const auto statement = [&](auto& cache, const char* table, int width, std::size_t rows) -> SQLite::Statement& {
    std::unique_ptr<SQLite::Statement>& kept = cache[rows];
    if (!kept) kept = std::make_unique<SQLite::Statement>(db, insert_sql(table, width, rows));
    kept->reset();
    return *kept;
  };
  return seconds_of([&] {
    SQLite::Transaction write(db);
    for (std::size_t start = 0; start < entries.size(); start += GROUP) {
      const std::size_t end = std::min(entries.size(), start + GROUP);
      SQLite::Statement& entry = statement(
          entry_statements,
          "transactions (id, date, description, reference, notes, property_tag, batch_id, import_fp)", 8,
          end - start);
      std::size_t line_count = 0;
      for (std::size_t e = start; e < end; ++e) line_count += entries[e].lines.size();
      SQLite::Statement& line = statement(
          line_statements, "transaction_lines (transaction_id, account_id, debit, credit, memo, cleared, segment)", 7,
          line_count);
      int entry_value = 0, line_value = 0;
      for (std::size_t e = start; e < end; ++e) {
        const std::int64_t id = first_id + static_cast<std::int64_t>(e);
        entry.bind(++entry_value, id);
        entry.bind(++entry_value, entries[e].date);
        entry.bind(++entry_value, entries[e].description);
        entry.bind(++entry_value, entries[e].reference);
        entry.bind(++entry_value, entries[e].notes);
        entry.bind(++entry_value, entries[e].property_tag);
        bind_optional(entry, ++entry_value, entries[e].batch_id);
        bind_optional(entry, ++entry_value, entries[e].import_fp);
        for (const StoredEntry::Line& posted : entries[e].lines) {
          line.bind(++line_value, id);
          line.bind(++line_value, posted.account_id);
          line.bind(++line_value, posted.debit);
          line.bind(++line_value, posted.credit);
          line.bind(++line_value, posted.memo);
          line.bind(++line_value, posted.cleared);
          bind_optional(line, ++line_value, posted.segment);
        }
      }
      entry.exec();
      line.exec();
    }
    write.commit();
  });
}

std::int64_t database_bytes(SQLite::Database& db) {
  return db.execAndGet("PRAGMA page_count").getInt64() * db.execAndGet("PRAGMA page_size").getInt64();
}

bool bench_file(int rows, bool with_hledger) {
  const fs::path csv = fs::temp_directory_path() / ("quilby-bench-import-" + std::to_string(rows) + ".csv");
  const fs::path rules = fs::path(csv.string() + ".rules");
  write_csv(csv, rows);
  write_hledger_rules(rules);

  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  quilby::generate_company(db, HISTORY_ENTRIES, "2019-12-31");

  quilby::ColumnLayout layout;
  layout.column("date") = "Date";
  layout.column("description") = "Description";
  layout.column("amount") = "Amount";
  layout.column("category") = "Category";
  layout.date_format = "ymd";
  layout.bank_label = "Checking Account";

  std::string answer;
  const double parse_s = seconds_of([&] {
    const quilby::ImportRows parsed = quilby::parse_mapped_csv(csv, layout);
    SQLite::Transaction read(db);
    answer = quilby::import_preview(db, parsed, {.format = "mapped"});
  });

  Json preview = Json::parse(answer);
  const std::string body = Json{{"rows", std::move(preview["rows"])}, {"mapping", proposed_mapping(preview)}}.dump();
  Json outcome;
  double body_s = 0;
  const long rss_before = quilby::bench::status_kib("VmRSS:");
  const bool peak_known = quilby::bench::reset_peak();
  const double execute_s = seconds_of([&] {
    // As the request runs: the pipeline parses the body, the route reads the rows in place.
    std::optional<Json> parsed_body;
    std::optional<quilby::ImportRequest> request;
    body_s = seconds_of([&] {
      parsed_body = quilby::parse_body_json(body);
      request = quilby::read_import_request(*parsed_body);
    });
    SQLite::Transaction write(db);
    outcome = quilby::import_outcome_json(quilby::execute_import(db, request->rows, request->decisions));
    write.commit();
  });

  const long peak_kib = peak_known ? quilby::bench::status_kib("VmHWM:") - rss_before : -1;
  const std::int64_t db_bytes = database_bytes(db);
  const bool ok = outcome["imported"] == rows && outcome["errors"].empty();
  const double floor_s = ok ? bare_insert_seconds(db) : 0;

  double hledger_s = 0;
  if (with_hledger) {
    const std::string command =
        "hledger -f '" + csv.string() + "' --rules-file '" + rules.string() + "' print > /dev/null";
    int status = 0;
    hledger_s = seconds_of([&] { status = std::system(command.c_str()); });
    if (status != 0) {
      std::printf("hledger print of the CSV failed (status %d)\n", status);
      hledger_s = 0;
    }
  }
  fs::remove(csv);
  fs::remove(rules);

  std::printf("\n%d CSV rows (%s), history of %lld entries\n", rows, ok ? "all imported" : "IMPORT FAILED",
              static_cast<long long>(HISTORY_ENTRIES));
  if (!ok) std::printf("  %s\n", outcome.dump().substr(0, 400).c_str());
  std::printf("  %-36s %9.1f ms  (%.1f us a row)\n", "parse request (read, preview, JSON)", parse_s * 1e3,
              parse_s * 1e6 / rows);
  std::printf("  %-36s %9.1f ms  (%.1f us a row)\n", "execute request (body, post_entry)", execute_s * 1e3,
              execute_s * 1e6 / rows);
  std::printf("  %-36s %9.1f ms\n", "  of which the body read", body_s * 1e3);
  const bool targeted = rows == TARGET_ROWS;
  bool met = true;
  if (peak_kib >= 0) {
    const double ratio = peak_kib * 1024.0 / static_cast<double>(db_bytes);
    met = ratio <= TARGET_MEMORY_RATIO;
    std::printf("  %-36s %9.2fx  (%ld MB above the start, database %.0f MB)   target <= %.1fx  %s\n",
                "  its peak memory / the database", ratio, peak_kib / 1024, db_bytes / 1e6, TARGET_MEMORY_RATIO,
                met ? "ok" : "OVER TARGET");
  }
  const double ours = parse_s + execute_s;
  std::printf("  %-36s %9.1f ms\n", "parse plus execute", ours * 1e3);
  std::printf("  %-36s %9.1f ms  (%.1f us a row)\n", "floor: prepared 64-row inserts reused", floor_s * 1e3,
              floor_s * 1e6 / rows);
  if (floor_s > 0) {
    const double ratio = ours / floor_s;
    std::printf("  %-36s %9.2fx\n", "execute / the floor", execute_s / floor_s);
    std::printf("  %-36s %9.2fx", "parse plus execute / the floor", ratio);
    if (targeted)
      std::printf("   target <= %.1fx  %s", TARGET_FLOOR_RATIO, ratio <= TARGET_FLOOR_RATIO ? "ok" : "OVER TARGET");
    std::printf("\n");
    met = met && ratio <= TARGET_FLOOR_RATIO;
  }
  if (hledger_s > 0) {
    const double ratio = hledger_s / ours;
    std::printf("  %-36s %9.1f ms   %.1fx faster than hledger%s\n", "hledger print (CSV conversion)", hledger_s * 1e3,
                ratio, targeted && ratio < TARGET_RATIO ? "  UNDER TARGET" : "");
    if (targeted) std::printf("  (target: %.0fx, %.1f ms or less)\n", TARGET_RATIO, hledger_s * 1e3 / TARGET_RATIO);
    if (floor_s > 0) {
      std::printf("  %-36s %9.1fx  (no import into these books can do better)\n", "hledger / the floor",
                  hledger_s / floor_s);
    }
  }
  return ok && (!targeted || met);
}

}  // namespace

// Row counts may be given on the command line (for profiling one size).
int main(int argc, char** argv) {
  const bool with_hledger = hledger_installed();
  if (!with_hledger) std::printf("hledger is not installed: its CSV conversion is not timed\n");
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, TARGET_ROWS};
  bool ok = true;
  for (const int rows : sizes) ok = bench_file(rows, with_hledger) && ok;
  return ok ? 0 : 1;
}
