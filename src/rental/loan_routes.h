#pragma once
// The HTTP routes of loans with interest, principal and escrow. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_loan_routes(Router& router);

}  // namespace quilby
