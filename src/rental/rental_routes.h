#pragma once
// The HTTP routes of rental: depreciation, security deposits and loans. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_rental_routes(Router& router);

}  // namespace quilby
