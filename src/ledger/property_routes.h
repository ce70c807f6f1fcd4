#pragma once
// The HTTP routes of the properties (Segments), their tax-form details and
// their day counts. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_property_routes(Router& router);

}  // namespace quilby
