#pragma once
// Vendor credits (credit memos): drafts that post nothing, posting (debit
// A/P, credit the expense lines in one entry) and voiding with the reversing
// entry while nothing is applied. Each writes its audit row; call inside the
// caller's transaction, which a refusal or a closed period rolls back whole.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "payables/vendor_credit_body.h"

namespace quilby {

std::int64_t create_vendor_credit(SQLite::Database& db, const VendorCreditInput& input);

// 404, 409 unless a draft, then the reference checks.
void update_vendor_credit(SQLite::Database& db, std::int64_t id, const VendorCreditInput& input);

// 404, 409 unless a draft.
void delete_vendor_credit(SQLite::Database& db, std::int64_t id);

// Answers the posting entry's id.
std::int64_t post_vendor_credit(SQLite::Database& db, std::int64_t id);

// `void_date` is canonical; answers the reversing entry's id.
std::int64_t void_vendor_credit(SQLite::Database& db, std::int64_t id, const std::string& void_date);

}  // namespace quilby
