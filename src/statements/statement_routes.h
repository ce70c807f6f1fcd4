#pragma once
// The HTTP routes of the financial statements and the dashboard. Register
// once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_statement_routes(Router& router);

}  // namespace quilby
