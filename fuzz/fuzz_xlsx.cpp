// The workbook reader and the register rules on its cells.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/refusal.h"
#include "io/qb_register.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    quilby::parse_qb_register_excel_data(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const quilby::Refusal&) {
  }
  return 0;
}
