#pragma once
// The vendor credit routes; register_payables_routes adds them.

#include "shell/router.h"

namespace quilby {

void register_vendor_credit_routes(Router& router);

}  // namespace quilby
