// What the request pipeline needs from the company files, installed by the
// vault at start-up so the shell does not depend on it. Until they are
// installed no company is ever unlocked and nothing is persisted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/http.h"
#include "shell/request_context.h"

namespace quilby {

// The outcome of the lock sequence run by a shutdown.
struct LockOutcome {
  bool ok = true;
  std::string stuck_file;  // the decrypted working file that could not be deleted, if that was the failure
};

struct PipelineHooks {
  // A company key is in memory.
  std::function<bool()> company_unlocked;
  // The id of the active company, "" when none.
  std::function<std::string()> active_company_id;
  // The current unlock generation.
  std::function<std::int64_t()> unlock_generation;
  // After the handler of a writing request, given its answer: write the
  // snapshot after a success, undo the request's changes after a failure.
  // Answers the replacement 500 when storing failed, nothing when all is well.
  std::function<std::optional<Answer>(RequestContext&, const Answer&)> persist;
  // After the response: delete this request's preimage, if any.
  std::function<void(RequestContext&)> drop_preimage;
  // The closing date as ISO text, nothing when none can be read.
  std::function<std::optional<std::string>()> closed_through;
  // The schema version to report: the active company's user_version, else
  // the version this build writes.
  std::function<std::int64_t()> schema_version;
  // The display date format of the active company (never fails).
  std::function<std::string()> active_date_format;
  // A stored ISO date shown in a display format.
  std::function<std::string(const std::string& iso, const std::string& format)> format_date;
  // The lock sequence: write the last snapshot, delete plaintext, rotate the
  // unlock generation. Throws only on an unexpected error.
  std::function<LockOutcome()> lock_all;
  // Forget a lock error remembered from an earlier attempt.
  std::function<void()> forget_lock_error;
};

PipelineHooks& pipeline_hooks();

}  // namespace quilby
