#pragma once
// Bill drafts and their approval into payables: creating, replacing and
// deleting a draft, posting it to the ledger and voiding it with the
// reversing entry. Each writes its audit row; call inside the caller's
// transaction, which a refusal or a closed period rolls back whole.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "payables/bill_body.h"

namespace quilby {

std::int64_t create_bill(SQLite::Database& db, const BillInput& input);
void update_bill(SQLite::Database& db, std::int64_t id, const BillInput& input);
void delete_bill(SQLite::Database& db, std::int64_t id);

// Debits each expense account with its lines' sum and credits the A/P
// control account with the total; answers the new entry's id.
std::int64_t approve_bill(SQLite::Database& db, std::int64_t id);

// 409 when void, a draft, paid against or credited. `void_date` is canonical
// (void_date of the body); answers the reversing entry's id.
std::int64_t void_bill(SQLite::Database& db, std::int64_t bill_id, const std::string& void_date);

}  // namespace quilby
