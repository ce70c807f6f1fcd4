/*
 * Loads an import file as raw bytes and turns such bytes into UTF-8. The two steps are separate
 * calls: read_import_file leaves the encoding alone, and decode_text works on bytes already in
 * memory.
 */
#include "io/file_text.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "base/refusal.h"
#include "base/text.h"
#include "io/import_row.h"

namespace quilby::detail {
namespace {

// Windows-1252 0x80-0x9F; the five undefined bytes keep their Latin-1 meaning.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string from_cp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  // The cast to unsigned matters: where char is signed, a byte from 0x80 up would be negative and
  // miss the table range. Bytes from 0xA0 up are their own code points, so 0xE9 becomes U+00E9.
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    append_utf8(out, (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

}  // namespace

std::string read_import_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw bad_request("Could not read file: it cannot be opened.");
  std::string data;
  std::array<char, 1 << 16> chunk{};
  while (in) {
    in.read(chunk.data(), chunk.size());
    data.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is dropped at most 64 KiB past the bound
    // instead of being loaded whole.
    if (data.size() > MAX_IMPORT_FILE_BYTES)
      throw bad_request("The file is larger than 64 MiB; split it into smaller files.");
  }
  // Reaching the end of the file sets eof and fail but not bad, so a short last chunk is no error.
  if (in.bad()) throw bad_request("Could not read file: reading it failed.");
  return data;
}

std::string decode_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (valid_utf8(bytes)) return std::string(bytes);
  // One stray byte must not garble the rest of a UTF-8 file, so the fallback
  // is decided line by line; a file in Windows-1252 throughout reads the same.
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    // The line end stays with its line, so no byte is lost; the "\n" of a CRLF becomes a line of
    // its own and is copied unchanged.
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(pos, stop - pos);
    if (valid_utf8(line)) {
      out.append(line);
    } else {
      out += from_cp1252(line);
    }
    pos = stop;
  }
  return out;
}

void refuse_too_many_rows() {
  throw bad_request("The file has more than 250,000 rows; split it into smaller files.");
}

}  // namespace quilby::detail
