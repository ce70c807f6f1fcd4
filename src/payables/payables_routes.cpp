#include "payables/payables_routes.h"

namespace quilby {

void register_payables_routes(Router&) {}

}  // namespace quilby
