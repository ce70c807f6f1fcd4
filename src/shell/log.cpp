/*
 * Looks up the registered logger on each call, so one registered later takes over from the silent
 * fallback.
 */
#include "shell/log.h"

#include <spdlog/sinks/null_sink.h>

namespace quilby {

std::shared_ptr<spdlog::logger> log() {
  if (auto logger = spdlog::get("quilby")) return logger;
  static auto silent = std::make_shared<spdlog::logger>("quilby-silent", std::make_shared<spdlog::sinks::null_sink_mt>());
  return silent;
}

}  // namespace quilby
