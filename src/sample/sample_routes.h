// POST /sample-company builds the demonstration company through the routes
// of `router` itself; GET /api/sample-company/progress shows its stages.
// Register once at start-up, after every other route table.
#pragma once

#include "shell/router.h"

namespace quilby {

void register_sample_routes(Router& router);

}  // namespace quilby
