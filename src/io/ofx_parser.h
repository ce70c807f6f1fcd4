// Open Financial Exchange statements (OFX, QFX, QBO), in the older form whose
// value tags are never closed and the newer XML form alike, read into import
// rows. Pure functions of the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "io/import_row.h"

namespace quilby {

// Rows with `source` 'ofx'. Each row's `split` is the account of the statement
// it stands in (a download may hold several). A transaction whose amount
// cannot be read is not dropped silently: it is listed in `bad` with the line
// of its STMTTRN tag and the reason.
ImportRows parse_ofx(const std::filesystem::path& file);
ImportRows parse_ofx_data(std::string_view bytes);

// Decodes &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric character references.
std::string unescape_character_references(std::string_view text);

}  // namespace quilby
