#include "application.h"

#include "shell/shell_routes.h"

namespace quilby {

void register_all_routes(Router& router) {
  register_shell_routes(router);
}

void install_all_hooks() {}

}  // namespace quilby
