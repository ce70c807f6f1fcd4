// The QIF parser in each date order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/refusal.h"
#include "io/qif_parser.h"

// Parses the same bytes once per date order, catching Refusal inside the loop so that one order's
// refusal still lets the next run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* order : {"auto", "mdy", "dmy"}) {
    try {
      quilby::parse_qif_data(bytes, order);
    } catch (const quilby::Refusal&) {
    }
  }
  return 0;
}
