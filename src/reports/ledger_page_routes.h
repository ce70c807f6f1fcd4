#pragma once
// The routes of the ledger report pages (equity statement, trial balance,
// daily balance, depreciation report, audit log), printable and as JSON for
// the application's screens. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_ledger_page_routes(Router& router);

}  // namespace quilby
