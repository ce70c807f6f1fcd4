// Times the mileage listing, as its route builds and writes it, for a year
// of 5,000 trips over four properties. Exits non-zero when it takes longer
// than the target.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_timing.h"
#include "books/schema.h"
#include "rental/mileage.h"
#include "shell/http.h"
#include "vault/working_db.h"

int main() {
  constexpr int TRIPS = 5000;
  constexpr double TARGET_MS = 50;
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  {
    SQLite::Transaction write(db);
    const char* properties[] = {"Maple", "Oak", "Birch", ""};
    for (int i = 0; i < TRIPS; ++i) {
      const int day = i % 365;
      char date[16];
      std::snprintf(date, sizeof date, "2025-%02d-%02d", day / 31 + 1, day % 28 + 1);
      quilby::create_trip(db, quilby::read_trip({{"trip_date", date},
                                                 {"property_tag", properties[i % 4]},
                                                 {"miles", 3.5 + i % 40},
                                                 {"purpose", "Trip " + std::to_string(i)}}));
    }
    write.commit();
  }
  std::size_t bytes = 0;
  const double ms = quilby::bench::median_ms(9, [&] {
    SQLite::Transaction read(db);  // one transaction per request, as the server takes it
    bytes = quilby::Answer::json(quilby::list_trips(db, 2025)).body.size();
  });
  const bool over = ms > TARGET_MS;
  std::printf("mileage listing, %d trips of one year: %.2f ms, %zu JSON bytes (target %.0f ms)%s\n", TRIPS, ms, bytes,
              TARGET_MS, over ? "  OVER TARGET" : "");
  return over ? 1 : 0;
}
