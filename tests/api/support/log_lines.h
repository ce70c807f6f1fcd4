#pragma once
// The lines the program logs while a LogLines lives, for the suites that
// check what was logged. Single-threaded use by a test body.

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace quilby::test {

class LogLines {
 public:
  LogLines() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(lines_)) {
    logger_ = spdlog::get("quilby");
    if (!logger_) {
      logger_ = std::make_shared<spdlog::logger>("quilby");
      spdlog::register_logger(logger_);
      registered_ = true;
    }
    logger_->sinks().push_back(sink_);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  ~LogLines() {
    logger_->sinks().pop_back();
    if (registered_) spdlog::drop("quilby");
  }
  std::string text() const { return lines_.str(); }

 private:
  std::ostringstream lines_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> logger_;
  bool registered_ = false;
};

}  // namespace quilby::test
