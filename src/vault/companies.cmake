# The company registry, unlock and lock, and the working database with its
# persistence. Paths are relative to src/vault.
set(QUILBY_COMPANIES_SOURCES
  active_company.cpp
  company_api.cpp
  company_pages.cpp
  company_routes.cpp
  db_lock_file.cpp
  error_name.cpp
  get_db.cpp
  lock.cpp
  open_company.cpp
  persist.cpp
  preimage.cpp
  registry.cpp
  session_binding.cpp
  synced_file.cpp
  unlock.cpp
  unlock_throttle.cpp
  vault_hooks.cpp
  working_db.cpp
)
set(QUILBY_COMPANIES_LIBS
  quilby_shell
  quilby_books
  nlohmann_json::nlohmann_json
)
