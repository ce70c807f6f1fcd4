// A request body as the server reads it: the linear, depth-bounded parser
// must agree with the library's own parser on every body it accepts; the
// journal entry reader and the money reader must answer or refuse it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/refusal.h"
#include "books/money.h"
#include "ledger/transaction_body.h"
#include "shell/body_json.h"

namespace {

void read_amounts(const quilby::Json& value) {
  if (value.is_structured()) {
    for (const quilby::Json& item : value) read_amounts(item);
    return;
  }
  try {
    quilby::to_cents(value);
  } catch (const quilby::Refusal&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<quilby::Json> parsed;
  try {
    parsed = quilby::parse_body_json(text);
  } catch (const quilby::Refusal&) {
    return 0;  // nested too deeply
  }
  const quilby::Json reference = quilby::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.has_value() == reference.is_discarded()) std::abort();
  if (parsed && *parsed != reference) std::abort();
  if (!parsed) return 0;
  read_amounts(*parsed);
  try {
    quilby::read_entry_body(*parsed);
  } catch (const quilby::Refusal&) {
  }
  return 0;
}
