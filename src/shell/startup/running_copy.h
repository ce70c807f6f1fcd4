// The probe that recognises a copy of Quilby already serving on a loopback
// port by its /api/version answer. Thread-safe.
#pragma once

#include <chrono>
#include <optional>

#include "base/json.h"

namespace quilby {

inline constexpr std::chrono::milliseconds PROBE_TIMEOUT{1500};

// The running copy's version object (a JSON object with `app` and `schema`),
// or nothing for any error, time-out, oversized or other answer.
std::optional<Json> instance_already_serving(int port, std::chrono::milliseconds timeout = PROBE_TIMEOUT);

}  // namespace quilby
