#pragma once
// The HTTP routes of the tax reports: the Schedule E and Form 8825 pages and
// their values as JSON. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_report_routes(Router& router);

}  // namespace quilby
