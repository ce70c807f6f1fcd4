// The whole application as the list of its subsystems: every route table and
// the hooks the pipeline calls. Used by main and by the API tests.
#pragma once

#include "shell/router.h"

namespace quilby {

void register_all_routes(Router& router);
void install_all_hooks();

}  // namespace quilby
