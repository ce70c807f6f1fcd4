// The routes that belong to no subsystem: the application page, the version
// probe, the web app manifest, the help site and static files.
#pragma once

#include "shell/router.h"

namespace quilby {

void register_shell_routes(Router& router);

}  // namespace quilby
