// Every CSV reader on the same bytes: register, paired-row, mapped (with a
// decimal comma too), preview and the proposals made from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/refusal.h"
#include "io/csv_proposals.h"
#include "io/mapped_csv.h"
#include "io/paired_csv.h"
#include "io/qb_register.h"

namespace {

// Runs five parsing passes over one input, each through refusals_allowed, so a Refusal ends only
// its own pass and the next one still gets the same bytes. Any other exception escapes and stops
// the fuzzer as a finding. The two column layouts are function-local statics, built on first use
// and reused for later inputs.
const quilby::ColumnLayout& layout() {
  static const quilby::ColumnLayout value = quilby::column_layout_from_json(
      {{"date", "Date"}, {"description", "Name"}, {"amount_in", "In"}, {"amount_out", "Out"},
       {"category", "Account"}, {"memo", "Memo"}, {"date_format", "dmy"}});
  return value;
}

const quilby::ColumnLayout& comma_layout() {
  // A single amount column, where layout() has separate in and out columns, so the two mapped
  // passes cover both shapes.
  static const quilby::ColumnLayout value = quilby::column_layout_from_json(
      {{"date", "Date"}, {"description", "Name"}, {"amount", "Amount"}, {"date_format", "d-mon-y"},
       {"decimal_separator", ","}});
  return value;
}

template <class Parse>
void refusals_allowed(Parse parse) {
  try {
    parse();
  } catch (const quilby::Refusal&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  refusals_allowed([&] { quilby::parse_qb_register_csv_data(bytes); });
  refusals_allowed([&] { quilby::parse_personal_csv_data(bytes); });
  refusals_allowed([&] { quilby::parse_mapped_csv_data(bytes, layout()); });
  refusals_allowed([&] { quilby::parse_mapped_csv_data(bytes, comma_layout()); });
  refusals_allowed([&] {
    // The header key and the proposals work on this preview, so a refusal here skips both.
    const auto preview = quilby::read_csv_preview_data(bytes, 8);
    quilby::csv_header_key(preview.headers);
    quilby::propose_csv_choices(preview);
  });
  return 0;
}
