#pragma once
// Recurring bill templates: create, edit and delete, generating the next
// draft bill now, and the run that generates every due draft, catching up
// period by period with at most MAX_DRAFTS_PER_RUN per template. Each writes
// its audit rows; call inside the caller's transaction.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "payables/recurring_bill_body.h"

namespace quilby {

inline constexpr int MAX_DRAFTS_PER_RUN = 60;

std::int64_t create_recurring_bill(SQLite::Database& db, const RecurringBillInput& input);

// 404, then the reference checks; every field is replaced, the active flag included.
void update_recurring_bill(SQLite::Database& db, std::int64_t id, const RecurringBillInput& input);

// 404; the drafts it made remain.
void delete_recurring_bill(SQLite::Database& db, std::int64_t id);

// The draft dated the template's next date, whatever that date and the
// active flag; the next date moves on one period. Answers the bill's id.
std::int64_t generate_recurring_bill(SQLite::Database& db, std::int64_t id);

// Every draft due on or before `today` (ISO) of the active templates, in the
// order made.
std::vector<std::int64_t> run_recurring_bills(SQLite::Database& db, const std::string& today);

}  // namespace quilby
