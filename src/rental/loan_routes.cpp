#include "rental/loan_routes.h"

namespace quilby {

void register_loan_routes(Router&) {}

}  // namespace quilby
