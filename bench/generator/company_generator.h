#pragma once
// Builds a realistic company for benchmarks: several rental properties with
// their rents (partly deposited in batches), expenses paid by check and by
// card, card payments, mortgage payments and transfers, posted through the
// ledger's posting function into a database made by init_db. It can also write
// the same books as a ledger-cli journal. Single-threaded; one connection.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

namespace quilby {

struct GeneratedCompany {
  std::int64_t entries = 0;
  std::int64_t lines = 0;
  std::int64_t checking_id = 0;  // the busiest bank account
  std::int64_t quiet_id = 0;     // an income account with a few lines a month
  std::vector<std::string> properties;
  std::string first_date;
  std::string last_date;
};

// Posts `entries` entries, in date order, spread evenly over `years` years that
// end on `last_date`, all in one transaction. The same seed gives the same books.
GeneratedCompany generate_company(SQLite::Database& db, std::int64_t entries, const std::string& last_date,
                                  int years = 8, unsigned seed = 2026);

// Every entry as a ledger-cli transaction ("2026/01/05 Rent", then one posting
// per line with the account as Class:Name and debits positive).
void write_ledger_journal(SQLite::Database& db, const std::filesystem::path& path);

}  // namespace quilby
