#pragma once
// The HTTP routes of the year-over-year comparison and the year-end review:
// the printable pages and their values as JSON. Register once at start-up.

#include "shell/router.h"

namespace quilby {

void register_review_routes(Router& router);

}  // namespace quilby
