#pragma once
// The public routes of the update check: its status, the on/off switch and
// skipping a version. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_update_routes(Router& router);

}  // namespace quilby
