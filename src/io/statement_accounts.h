// The account each statement of an import file was booked to, remembered in
// the books so that the next file of the same account proposes it. Call
// inside the caller's get_db transaction.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "io/import_row.h"

namespace quilby {

// The key of an OFX statement, from its bank and account ids ('' when the
// file names no account); of any other file's account, from the file's
// format, its header key and the account's name in the file. Digests, so
// that no account number is kept or shown beyond the statement itself.
std::string ofx_statement_key(const StatementAccount& statement);
std::string file_account_key(std::string_view format, std::string_view header_key, std::string_view split);

// Key to account id, for the keys asked for whose account is still active.
std::map<std::string, std::int64_t> remembered_accounts(SQLite::Database& db, const std::vector<std::string>& keys);

// Stores the account for the key; a first choice or a change writes an audit row.
void remember_account(SQLite::Database& db, const std::string& key, const std::string& label, std::int64_t account_id);

}  // namespace quilby
