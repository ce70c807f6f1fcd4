#pragma once
// The status words of ledger documents (draft, open, paid, void) as the
// refusal messages and the printed pages and audit snapshots write them, and
// the derived "overdue". Pure functions, safe from any thread.

#include <string>
#include <string_view>

#include "books/money.h"

namespace quilby {

// For messages naming the current state: "a draft", "Open", "Paid", "void".
std::string status_label(std::string_view status);

// For printed pages and audit snapshots: "Draft", "Open", "Paid", "Void".
std::string status_display(std::string_view status);

// An open document with a positive balance due strictly before `today` (ISO
// texts) is "overdue"; every other status stands as stored.
std::string derived_status(std::string_view status, Cents balance, std::string_view due_date, std::string_view today);

}  // namespace quilby
