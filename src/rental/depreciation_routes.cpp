#include "rental/depreciation_routes.h"

namespace quilby {

void register_depreciation_routes(Router&) {}

}  // namespace quilby
