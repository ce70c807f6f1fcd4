#pragma once
// The route table of purchase orders: the list, the next number, the
// detail, create, edit, delete, cancel, conversion to a bill and the printed PO.

#include "shell/router.h"

namespace quilby {

void register_purchase_order_routes(Router& r);

}  // namespace quilby
