#pragma once
// Restoring the open company from one of its rotating backups: the backup is
// checked first, the current data saved and copied aside, and only then the
// backup becomes the working database. Takes DB_LOCK for the whole restore.

#include <string>

namespace quilby {

// `file` is outside input: only its last path component is looked up, and
// only among the backups the list shows. Returns that file name; refuses with
// the user's sentence (Refusal). A failure while loading reopens the data the
// company had, or locks it when even that fails.
std::string restore_backup(const std::string& file);

}  // namespace quilby
