#pragma once
// The HTTP routes of depreciation of rental property. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_depreciation_routes(Router& router);

}  // namespace quilby
