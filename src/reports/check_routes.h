#pragma once
// The HTTP routes of the printed check and the cash diagnostics page, both
// read-only pages that answer their refusals as plain text. Register once at
// start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_check_routes(Router& router);

}  // namespace quilby
