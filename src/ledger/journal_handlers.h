#pragma once
// The handlers behind the journal's route table; only journal_routes.cpp
// registers them.

#include "shell/http.h"

namespace quilby::detail {

Answer list_transactions(Request& request);
Answer create_transaction(Request& request);
Answer update_transaction(Request& request);
Answer delete_transaction(Request& request);
Answer change_transaction_segment(Request& request);

Answer get_book_close(Request& request);
Answer set_book_close(Request& request);

Answer list_audit_log(Request& request);
Answer list_audit_entities(Request& request);
Answer get_audit_row(Request& request);

}  // namespace quilby::detail
