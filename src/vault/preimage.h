#pragma once
// The state of the working database before a writing request's first use of
// it, kept so that a change that cannot be stored is undone. Memory mode keeps
// the serialised image in memory, file mode a copy of the working file beside
// it, unless the file is exactly the verified snapshot: then `<db>.enc` is the
// preimage and nothing is copied. At most one writing request runs at a time;
// call under DB_LOCK.

#include "shell/request_context.h"

namespace quilby {

// At most once per request; a later call for the same request does nothing.
void capture_preimage(RequestContext& context);
// Puts the captured state back. False when there is none or it could not be
// put back (logged at CRITICAL).
bool restore_preimage(RequestContext& context);
// Forgets the captured state and deletes its file; never throws.
void drop_preimage(RequestContext& context) noexcept;

}  // namespace quilby
