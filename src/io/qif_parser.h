// Quicken interchange files (QIF): the bank, card and cash sections read into
// import rows, with the day-month order decided from the data when asked.
// Pure functions of the file.
#pragma once

#include <filesystem>
#include <string_view>

#include "io/import_row.h"

namespace quilby {

// `date_order` is 'mdy', 'dmy' or 'auto' (anything else counts as 'auto').
// A category's class (after "/") becomes the row's property. Refuses (400) a
// file that holds only investment sections.
ImportRows parse_qif(const std::filesystem::path& file, std::string_view date_order);
ImportRows parse_qif_data(std::string_view bytes, std::string_view date_order);

}  // namespace quilby
