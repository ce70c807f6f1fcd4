// Reading an import file from disk within a size bound, and turning its bytes
// into UTF-8 text. Pure apart from the file read; safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quilby::detail {

// The file's bytes; refuses (400) a file that cannot be read or is larger than
// the import bound.
std::string read_import_file(const std::filesystem::path& file);

// UTF-8 with or without a byte-order mark as it is; a line that is not valid
// UTF-8 is read as Windows-1252, which never fails, and the other lines stay UTF-8.
std::string decode_text(std::string_view bytes);

// The row-count refusal every parser gives past the bound.
[[noreturn]] void refuse_too_many_rows();

}  // namespace quilby::detail
