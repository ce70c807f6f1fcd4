#pragma once
// The HTTP routes of the management pages: cash flow, budget against actual
// (page, CSV file and values) and property P&L, each also as JSON for the
// browser application, and the budget-entry page. Register once at start-up.

#include "shell/router.h"

namespace quilby {

void register_management_report_routes(Router& router);

}  // namespace quilby
