#pragma once
// The HTTP routes of the journal, the closing date and the audit log, and the
// pipeline hook that names the closing date in a closed-books refusal.
// Call both once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_journal_routes(Router& router);
void install_journal_hooks();

}  // namespace quilby
