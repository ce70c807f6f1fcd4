// The heartbeat routes: /api/ping, /api/closing and the explicit Quit.
#pragma once

#include "shell/router.h"

namespace quilby {

void register_heartbeat_routes(Router& router);

}  // namespace quilby
