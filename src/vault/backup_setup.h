#pragma once
// What start-up calls once, before serving: the backup, restore, password
// and reset routes, and the copy the unlock page and the migrations take.

#include "shell/router.h"

namespace quilby {

void register_backup_routes(Router& router);
void install_backup_hooks();

}  // namespace quilby
