#pragma once
// An answer too long to hold, sent a part at a time: the first part is read
// inside the handler (so a refusal is answered as usual), each later one
// under the database lock afresh, and the download stops when the books were
// locked or another company opened meanwhile. Call from a route handler.

#include <functional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "shell/http.h"

namespace quilby {

// next(db, out) appends the next part and says whether another follows.
using NextPart = std::function<bool(SQLite::Database& db, std::string& out)>;

// A JSON answer unless the caller sets another type.
Answer streamed_answer(NextPart next);

}  // namespace quilby
