#pragma once
// The CSV downloads of the journal (one record per line) and of the active
// chart of accounts. Read-only. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_export_routes(Router& router);

}  // namespace quilby
