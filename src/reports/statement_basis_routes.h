#pragma once
// The HTTP routes of profit and loss and the balance sheet, on the accrual
// basis (the ledger as posted) or on the cash basis the query asks for.
// Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_statement_basis_routes(Router& router);

}  // namespace quilby
