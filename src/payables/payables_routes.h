#pragma once
// The HTTP routes of payables: bills, bill payments, voids and remittance advice. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_payables_routes(Router& router);

}  // namespace quilby
