#include "rental/deposit_routes.h"

namespace quilby {

void register_deposit_routes(Router&) {}

}  // namespace quilby
