#pragma once
// The routes of receipts and attachments: upload, listing and counts,
// download and delete.

#include "shell/router.h"

namespace quilby {

void register_attachment_routes(Router& router);

}  // namespace quilby
