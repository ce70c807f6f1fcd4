// One cell's date (in each form) and amount (under each decimal mark).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/refusal.h"
#include "io/account_guess.h"
#include "io/csv_values.h"

// Takes the whole input as one cell and gives each date order and decimal mark its own try, so one
// refusal does not skip the rest. The account type guess has no handler: even a Refusal from it
// ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* order : {"ymd", "dmy", "mdy", "d-mon-y", "yyyymmdd"}) {
    try {
      quilby::parse_csv_date(text, order);
    } catch (const quilby::Refusal&) {
    }
  }
  for (const char decimal : {'.', ','}) {
    try {
      quilby::parse_csv_amount(text, decimal);
    } catch (const quilby::Refusal&) {
    }
  }
  quilby::guess_acct_type(text);
  return 0;
}
