#pragma once
// Resetting the open company to a new, empty database with the schema and
// default data, under the same password. A verified safety copy comes first;
// the registry entry, the backups and the receipt files stay. Takes DB_LOCK.

#include <string>

namespace quilby {

// Returns the company's name; refuses with the user's sentence (Refusal).
// When the new database cannot be built, the previous data is put back and
// the company is locked, which ends the browser session.
std::string reset_database();

}  // namespace quilby
