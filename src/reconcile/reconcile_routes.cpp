#include "reconcile/reconcile_routes.h"

namespace quilby {

void register_reconcile_routes(Router&) {}

}  // namespace quilby
