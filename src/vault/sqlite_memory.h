#pragma once
// SQLite's memory wiped as it is freed: the pages of a closed or replaced
// working database, its journal and the images it serialised hold the books'
// plaintext, which must not stay in the process after a lock.

namespace quilby {

// Once, at start, before SQLite is first used (later it has no effect).
void wipe_sqlite_memory_on_free();

}  // namespace quilby
