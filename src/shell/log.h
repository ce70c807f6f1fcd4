// The process log, "quilby". Until start-up has set it up (and in tests),
// messages go nowhere. Thread-safe.
#pragma once

#include <spdlog/spdlog.h>

#include <memory>

namespace quilby {

std::shared_ptr<spdlog::logger> log();

}  // namespace quilby
