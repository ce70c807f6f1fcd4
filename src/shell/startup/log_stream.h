// Standard output and error of a process started without them: what the
// program writes to std::cout (std::cerr, std::clog) is cut into lines and
// logged at INFO (ERROR). Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <streambuf>
#include <string>

#include "shell/startup/console.h"

namespace quilby {

class LogStream final : public std::streambuf {
 public:
  using LineSink = std::function<void(const std::string&)>;

  // Each non-blank line, trailing white space removed, goes to sink.
  explicit LogStream(LineSink sink);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  // Hands on an unfinished line, if it is not blank.
  int sync() override;

 private:
  void take(const char* text, std::size_t count);
  void emit(std::string line);

  LineSink sink_;
  std::mutex mutex_;
  std::string pending_;
};

// Sends the standard C++ streams of each missing descriptor to the log, for
// the rest of the process. Call once, after setup_logging().
void capture_missing_console_streams(MissingStreams missing);

}  // namespace quilby
