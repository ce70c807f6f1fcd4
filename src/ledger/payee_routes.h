#pragma once
// The HTTP routes of the payee register. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_payee_routes(Router& router);

}  // namespace quilby
