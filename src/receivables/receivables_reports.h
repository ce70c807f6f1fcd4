#pragma once
// Route handlers of the receivables aging, customer statements and printed
// invoices. Pages answer a missing document with plain-text 404s.

#include "shell/http.h"

namespace quilby::detail {

Answer print_invoice(Request& request);
Answer ar_aging_json(Request& request);
Answer ar_aging_page(Request& request);
Answer statement_json(Request& request);
Answer print_statement(Request& request);

}  // namespace quilby::detail
