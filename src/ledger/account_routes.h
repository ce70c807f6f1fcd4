#pragma once
// The HTTP routes of the chart of accounts and of the Schedule E line list
// shown by the account editor. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_account_routes(Router& router);

}  // namespace quilby
