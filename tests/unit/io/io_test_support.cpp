/*
 * Builds ZIP archives and minimal workbooks in memory, so tests can state a sheet's content inline
 * instead of keeping a binary fixture. make_workbook wraps the given fragments in the XML parts a
 * workbook needs and hands them to make_zip, which writes through libzip into a growing buffer and
 * copies the bytes out.
 */
#include "io_test_support.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace quilby::test {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source failed");
  // zip_close gives up the archive's hold on the source. This extra reference keeps the buffer
  // alive so the finished bytes can be read below; zip_source_free releases it.
  zip_source_keep(buffer);
  for (const auto& [name, content] : entries) {
    // The final 0 leaves ownership with the caller. libzip reads the data only in zip_close, so
    // entries must stay alive and unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE);
    if (index < 0) throw std::runtime_error("zip_file_add");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  zip_source_open(buffer);
  // Seeking to the end makes the tell below return the archive's size; the read then has to start
  // from the beginning again.
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size), '\0');
  zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

std::string make_workbook(const std::string& sheet_data, const std::string& shared_strings,
                          const std::string& styles) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"xl/workbook.xml",
       "<workbook " + ns +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheet_data + "</sheetData></worksheet>"},
  };
  // Both optional parts are left out when their text is empty, rather than written as empty
  // elements.
  if (!shared_strings.empty()) parts.emplace_back("xl/sharedStrings.xml", "<sst " + ns + ">" + shared_strings + "</sst>");
  if (!styles.empty()) parts.emplace_back("xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>");
  return make_zip(parts);
}

}  // namespace quilby::test
