#pragma once
// What start-up calls once, before serving: the company routes, and the
// hooks through which the request pipeline reaches the working database.

#include "shell/router.h"

namespace quilby {

void register_vault_routes(Router& router);
void install_vault_hooks();

}  // namespace quilby
