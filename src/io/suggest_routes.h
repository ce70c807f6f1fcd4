#pragma once
// The HTTP route of the account suggestion used by quick entry and the import
// preview. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_suggest_routes(Router& router);

}  // namespace quilby
