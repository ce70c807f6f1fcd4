/*
 * Turns text written to the C++ standard streams into whole log lines. overflow and xsputn pass it
 * to take, which gathers it in pending_ and sends finished lines through emit to the sink, while
 * sync sends the unfinished rest. capture_missing_console_streams puts such buffers under the
 * streams, and CapturedStreams undoes that at exit.
 */
#include "shell/startup/log_stream.h"

#include <iostream>
#include <memory>

#include "shell/log.h"

namespace quilby {
namespace {

// Puts the original buffers back before the streams are flushed at exit.
struct CapturedStreams {
  std::unique_ptr<LogStream> out;
  std::unique_ptr<LogStream> err;
  std::streambuf* saved_out = nullptr;
  std::streambuf* saved_err = nullptr;
  std::streambuf* saved_log = nullptr;

  ~CapturedStreams() {
    if (out) {
      // Flushed while the LogStream is still in place, so an unfinished last line reaches its
      // sink.
      std::cout.flush();
      std::cout.rdbuf(saved_out);
    }
    if (err) {
      std::cerr.flush();
      std::cerr.rdbuf(saved_err);
      std::clog.rdbuf(saved_log);
    }
  }
};

}  // namespace

LogStream::LogStream(LineSink sink) : sink_(std::move(sink)) {}

LogStream::int_type LogStream::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    const char ch = traits_type::to_char_type(c);
    take(&ch, 1);
  }
  // Returning eof would mean failure, so not_eof turns it into another value.
  return traits_type::not_eof(c);
}

std::streamsize LogStream::xsputn(const char* text, std::streamsize count) {
  if (count > 0) take(text, static_cast<std::size_t>(count));
  return count;  // all of it, even when logging failed
}

int LogStream::sync() {
  std::string rest;
  {
    std::lock_guard guard(mutex_);
    rest.swap(pending_);
  }
  emit(std::move(rest));
  return 0;
}

// With "ab" pending, taking "c\nd\ne" emits "abc" and "d" and keeps "e".
void LogStream::take(const char* text, std::size_t count) {
  std::vector<std::string> lines;
  {
    std::lock_guard guard(mutex_);
    pending_.append(text, count);
    std::size_t start = 0;
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n', start)) {
      lines.push_back(pending_.substr(start, end - start));
      start = end + 1;
    }
    pending_.erase(0, start);
  }
  // The sink runs after the lock is dropped, so one that writes to this stream does not block on
  // mutex_.
  for (auto& line : lines) emit(std::move(line));
}

void LogStream::emit(std::string line) {
  // For a line of blanks npos + 1 wraps to 0, so the whole line is erased.
  line.erase(line.find_last_not_of(" \t\r\n\f\v") + 1);
  if (line.empty()) return;
  try {
    sink_(line);
  } catch (...) {
    // A line that cannot be logged is dropped; the writer never sees it fail.
  }
}

void capture_missing_console_streams(MissingStreams missing) {
  // Static, because the streams keep plain pointers to these buffers after the call returns.
  static CapturedStreams captured;
  if (missing.out && !captured.out) {
    captured.out = std::make_unique<LogStream>([](const std::string& line) { log()->info(line); });
    captured.saved_out = std::cout.rdbuf(captured.out.get());
  }
  if (missing.err && !captured.err) {
    captured.err = std::make_unique<LogStream>([](const std::string& line) { log()->error(line); });
    captured.saved_err = std::cerr.rdbuf(captured.err.get());
    // clog shares the buffer of cerr, so its text can join an unfinished cerr line.
    captured.saved_log = std::clog.rdbuf(captured.err.get());
    // Flushing after every insertion would cut lines apart.
    std::cerr.unsetf(std::ios::unitbuf);
  }
}

}  // namespace quilby
