#pragma once
// The HTTP routes of the import: the parse request that previews a file, the
// execute request that writes the reviewed rows, and the saved CSV layouts.
// Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_import_routes(Router& router);

}  // namespace quilby
