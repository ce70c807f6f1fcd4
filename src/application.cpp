#include "application.h"

#include "shell/heartbeat_routes.h"
#include "shell/shell_routes.h"

namespace quilby {

void register_all_routes(Router& router) {
  register_shell_routes(router);
  register_heartbeat_routes(router);
}

void install_all_hooks() {}

}  // namespace quilby
