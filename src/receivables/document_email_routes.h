#pragma once
// The HTTP routes that e-mail an invoice or a customer's statement through
// the company's mail server. Register once at start-up, before serving.

#include "shell/router.h"

namespace quilby {

void register_document_email_routes(Router& router);

}  // namespace quilby
