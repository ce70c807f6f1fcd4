#pragma once
// The HTTP routes of receivables: invoices, customer payments, voids, aging, customer statements and printed invoices. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_receivables_routes(Router& router);

}  // namespace quilby
