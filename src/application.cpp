/*
 * Gathers the subsystems' routes and hooks behind two calls, so that a caller can assemble the
 * application without knowing its parts. Routes go into the router the caller passes in; hooks
 * take no argument and so act on state held elsewhere. Neither function calls the other, so a full
 * application needs both.
 */
#include "application.h"

#include "documents/entry_owner.h"
#include "io/export_routes.h"
#include "io/import_routes.h"
#include "io/suggest_routes.h"
#include "ledger/account_routes.h"
#include "ledger/budget_routes.h"
#include "ledger/journal_routes.h"
#include "ledger/payee_routes.h"
#include "ledger/property_routes.h"
#include "payables/payables_routes.h"
#include "receivables/document_email_routes.h"
#include "receivables/receivables_routes.h"
#include "reconcile/reconcile_routes.h"
#include "reports/management_report_routes.h"
#include "reports/check_routes.h"
#include "reports/ledger_page_routes.h"
#include "reports/report_routes.h"
#include "reports/statement_basis_routes.h"
#include "reports/review_routes.h"
#include "rental/record_entries.h"
#include "rental/rental_routes.h"
#include "sample/sample_routes.h"
#include "settings/email_routes.h"
#include "settings/profile_routes.h"
#include "settings/settings_hooks.h"
#include "shell/heartbeat_routes.h"
#include "shell/shell_routes.h"
#include "statements/statement_routes.h"
#include "update/update_routes.h"
#include "vault/backup_setup.h"
#include "vault/vault_setup.h"

namespace quilby {

// Every subsystem gets the same router, and its routes reach that router only through its line
// here. A new subsystem therefore needs its header above and a call in this list, plus one in
// install_all_hooks if it has hooks.
void register_all_routes(Router& router) {
  register_shell_routes(router);
  register_heartbeat_routes(router);
  register_vault_routes(router);
  register_backup_routes(router);
  register_settings_routes(router);
  register_email_routes(router);
  register_account_routes(router);
  register_journal_routes(router);
  register_payee_routes(router);
  register_property_routes(router);
  register_budget_routes(router);
  register_suggest_routes(router);
  register_import_routes(router);
  register_export_routes(router);
  register_statement_routes(router);
  register_receivables_routes(router);
  register_document_email_routes(router);
  register_payables_routes(router);
  register_reconcile_routes(router);
  register_rental_routes(router);
  register_report_routes(router);
  register_statement_basis_routes(router);
  register_management_report_routes(router);
  register_review_routes(router);
  register_check_routes(router);
  register_ledger_page_routes(router);
  register_update_routes(router);
  register_sample_routes(router);
}

// Separate from the routes, so hooks can be in place without a router; the backup archive bench
// goes further and installs the vault hooks alone.
void install_all_hooks() {
  install_vault_hooks();
  install_backup_hooks();
  install_settings_hooks();
  install_journal_hooks();
  install_document_hooks();
  install_rental_hooks();
}

}  // namespace quilby
