/*
 * Maps the vault's paths and methods to their handlers; the picker, unlock and create pages are
 * public because they are used before a company is open.
 */
#include "vault/company_api.h"
#include "vault/company_pages.h"
#include "vault/vault_setup.h"

namespace quilby {

void register_vault_routes(Router& r) {
  r.get ("/select",              "select",         select_page,         Access::Public);
  // unlock_page and unlock read this part of the path as request.param("cid"), so the two names
  // must stay equal.
  r.get ("/unlock/<cid>",        "unlock",         unlock_page,         Access::Public);
  r.post("/unlock/<cid>",        "unlock",         unlock,              Access::Public);
  r.get ("/create",              "create_db",      create_page,         Access::Public);
  r.post("/create",              "create_db",      create_db,           Access::Public);
  r.post("/lock",                "lock",           lock,                Access::Public);
  // The same handler as /lock, but with the router's default access instead of Access::Public.
  r.post("/logout",              "logout",         lock);
  r.get ("/api/companies",       "list_companies", list_companies);
  r.post("/api/companies",       "add_company",    add_company_via_api);
  r.post("/api/switch-company",  "switch_company", switch_company);
  r.get ("/api/company/info",    "company_info",   company_info);
}

}  // namespace quilby
