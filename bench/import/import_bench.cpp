// Times the import of generated bank CSV files of 10,000 and 100,000 rows as
// the two requests run it, into a company with a history to suggest from:
// the parse (file read through a column layout, preview built and written as
// JSON) and the execute (body parsed as the request pipeline does it, rows
// read, accounts created, one entry per row through post_entry). When
// hledger is installed, its conversion of the same file is timed in the same
// run. Prints figures and what misses the target;
// exits non-zero only when a run fails.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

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

  const bool ok = outcome["imported"] == rows && outcome["errors"].empty();
  std::printf("\n%d CSV rows (%s), history of %lld entries\n", rows, ok ? "all imported" : "IMPORT FAILED",
              static_cast<long long>(HISTORY_ENTRIES));
  if (!ok) std::printf("  %s\n", outcome.dump().substr(0, 400).c_str());
  std::printf("  %-36s %9.1f ms  (%.1f us a row)\n", "parse request (read, preview, JSON)", parse_s * 1e3,
              parse_s * 1e6 / rows);
  std::printf("  %-36s %9.1f ms  (%.1f us a row)\n", "execute request (body, post_entry)", execute_s * 1e3,
              execute_s * 1e6 / rows);
  std::printf("  %-36s %9.1f ms\n", "  of which the body read", body_s * 1e3);
  const double ours = parse_s + execute_s;
  std::printf("  %-36s %9.1f ms\n", "parse plus execute", ours * 1e3);
  if (hledger_s > 0) {
    const double ratio = hledger_s / ours;
    const bool targeted = rows == TARGET_ROWS;
    std::printf("  %-36s %9.1f ms   %.1fx faster than hledger%s\n", "hledger print (CSV conversion)", hledger_s * 1e3,
                ratio, targeted && ratio < TARGET_RATIO ? "  UNDER TARGET" : "");
    if (targeted) std::printf("  (target: %.0fx, %.1f ms or less)\n", TARGET_RATIO, hledger_s * 1e3 / TARGET_RATIO);
  }
  return ok;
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
