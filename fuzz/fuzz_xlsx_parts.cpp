// The workbook reader on fuzzed XML parts: the input, split at "\n----\n",
// gives the sheet, the shared strings, the styles and the workbook, stored
// uncompressed so the mutations reach the XML rather than the deflate stream.
#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/refusal.h"
#include "io/qb_register.h"

namespace {

// Builds a small workbook archive in memory from the pieces of the input and gives it to the
// register parser, accepting a Refusal. The entry point cuts the input and adds a fixed
// relationships part; zip_of packs the parts and returns the archive's bytes, or an empty string
// if the buffer cannot be opened.
std::string zip_of(const std::array<std::pair<const char*, std::string>, 5>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // zip_close gives up the archive's hold on the source; this extra reference keeps the buffer
  // alive for reading back, until zip_source_free drops it.
  zip_source_keep(buffer);
  for (const auto& [name, content] : parts) {
    if (content.empty()) continue;
    // The final 0 leaves ownership with the caller, and libzip reads the bytes only in zip_close,
    // so parts must outlive that call.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, data, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
  std::string out;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::string, 4> text;
  for (auto& part : text) {
    // Without a separator cut is npos, substr takes all that is left and the later parts stay
    // empty.
    const std::size_t cut = input.find("\n----\n");
    part = std::string(input.substr(0, cut));
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 6);
  }
  // The default sheet refers to relationship "a", which the fixed part below maps to sheet1.xml.
  const std::string workbook =
      text[3].empty() ? "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"a\"/></sheets></workbook>" : text[3];
  const std::string bytes = zip_of({{
      {"xl/worksheets/sheet1.xml", text[0]},
      {"xl/sharedStrings.xml", text[1]},
      {"xl/styles.xml", text[2]},
      {"xl/workbook.xml", workbook},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"a\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
  }});
  try {
    quilby::parse_qb_register_excel_data(bytes);
  } catch (const quilby::Refusal&) {
  }
  return 0;
}
