#pragma once
// The routes of the payables reports (AP aging, 1099, cash requirements)
// and of the 1099 payments recorded outside bills.

#include "shell/router.h"

namespace quilby {

void register_payables_report_routes(Router& router);

}  // namespace quilby
