#pragma once
// The route table of recurring bills: the list, create, edit, delete,
// generating one template's next draft and the run over every due template.

#include "shell/router.h"

namespace quilby {

void register_recurring_bill_routes(Router& r);

}  // namespace quilby
