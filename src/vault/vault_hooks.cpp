/*
 * Fills the pipeline's hook table with small lambdas that forward to the vault's functions and
 * turn their results and errors into the types the pipeline works with.
 */
#include "books/schema.h"
#include "shell/pipeline_hooks.h"
#include "vault/active_company.h"
#include "vault/get_db.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/preimage.h"
#include "vault/session_binding.h"
#include "vault/vault_setup.h"
#include "vault/working_db.h"

namespace quilby {

void install_vault_hooks() {
  PipelineHooks& hooks = pipeline_hooks();
  hooks.company_unlocked = [] { return company_unlocked(); };
  hooks.active_company_id = [] { return get_active_id(); };
  hooks.unlock_generation = [] { return unlock_generation(); };
  hooks.persist = [](RequestContext& context, const Answer& answer) { return persist_after_request(context, answer); };
  hooks.drop_preimage = [](RequestContext& context) {
    // Tested before locking, so that a request without a preimage never waits for DB_LOCK here.
    if (context.preimage_path.empty()) return;
    std::lock_guard lock(DB_LOCK());
    drop_preimage(context);
  };
  hooks.schema_version = []() -> std::int64_t {
    try {
      return get_db([](SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt64(); });
    } catch (const std::exception&) {
      // A database that cannot be read reports the program's own schema version instead of
      // throwing into the pipeline.
      return SCHEMA_VERSION;
    }
  };
  hooks.lock_all = [] {
    if (lock_all()) return LockOutcome{};
    // The path recorded for the failure travels as text, empty when none was recorded.
    auto stuck = last_lock_error();
    return LockOutcome{false, stuck ? stuck->string() : std::string()};
  };
  hooks.forget_lock_error = [] { forget_lock_error(); };
}

}  // namespace quilby
