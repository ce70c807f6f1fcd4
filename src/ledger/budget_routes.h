#pragma once
// The HTTP routes of the budgets and their figures. Register once at start-up,
// before serving.

#include "shell/router.h"

namespace quilby {

void register_budget_routes(Router& router);

}  // namespace quilby
