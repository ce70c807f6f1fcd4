// The paired-row transaction CSV: each movement is two consecutive rows of
// opposite amounts, a bank side and a category side. Pure functions.
#pragma once

#include <filesystem>
#include <string_view>

#include "io/import_row.h"

namespace quilby {

// Reads the file under the header Type, Date, Num, Name, Memo, Account, Clr,
// Amount; refuses (400) a missing column or an unreadable amount.
ImportRows parse_personal_csv(const std::filesystem::path& file);
ImportRows parse_personal_csv_data(std::string_view bytes);

}  // namespace quilby
