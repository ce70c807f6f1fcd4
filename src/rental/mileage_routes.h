#pragma once
// The HTTP routes of the mileage log and its yearly posting, and its printed
// page. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_mileage_routes(Router& router);

}  // namespace quilby
