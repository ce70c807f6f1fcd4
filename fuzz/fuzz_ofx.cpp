// The OFX parser, both tag forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/refusal.h"
#include "io/ofx_parser.h"

// Hands the input over unchanged; a Refusal is a normal outcome, while any other exception escapes
// as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    quilby::parse_ofx_data(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const quilby::Refusal&) {
  }
  return 0;
}
