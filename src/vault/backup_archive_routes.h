#pragma once
// The routes that deliver the backup archive: as a download, or written
// into a folder the user names.

#include "shell/router.h"

namespace quilby {

void register_backup_archive_routes(Router& router);

}  // namespace quilby
