#pragma once
// The HTTP routes of the company profile. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_settings_routes(Router& router);

}  // namespace quilby
