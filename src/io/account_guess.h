// The account class a name suggests, for accounts found in an import file.
// Pure function.
#pragma once

#include <string>
#include <string_view>

namespace quilby {

// 'asset', 'liability', 'income' or 'expense', from the last part of a
// colon-separated name.
std::string guess_acct_type(std::string_view name);

}  // namespace quilby
