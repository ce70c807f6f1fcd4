#pragma once
// The HTTP routes of reconcile: bank reconciliation. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_reconcile_routes(Router& router);

}  // namespace quilby
