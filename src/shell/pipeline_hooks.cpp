/*
 * Holds the one table of hooks, handed out by reference, so assigning a member replaces its
 * default for later callers.
 */
#include "shell/pipeline_hooks.h"

namespace quilby {

PipelineHooks& pipeline_hooks() {
  // Each member starts with a callable default, because calling an empty std::function throws. The
  // table has no lock of its own.
  static PipelineHooks hooks{
      .company_unlocked = [] { return false; },
      .active_company_id = [] { return std::string(); },
      .unlock_generation = [] { return std::int64_t{0}; },
      .persist = [](RequestContext&, const Answer&) { return std::optional<Answer>(); },
      .drop_preimage = [](RequestContext&) {},
      .closed_through = [] { return std::optional<std::string>(); },
      .schema_version = [] { return std::int64_t{0}; },
      .active_date_format = [] { return std::string("iso"); },
      .format_date = [](const std::string& iso, const std::string&) { return iso; },
      .lock_all = [] { return LockOutcome{}; },
      .forget_lock_error = [] {},
  };
  return hooks;
}

}  // namespace quilby
