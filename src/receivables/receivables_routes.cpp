#include "receivables/receivables_routes.h"

namespace quilby {

void register_receivables_routes(Router&) {}

}  // namespace quilby
