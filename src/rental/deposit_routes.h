#pragma once
// The HTTP routes of security deposits. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_deposit_routes(Router& router);

}  // namespace quilby
