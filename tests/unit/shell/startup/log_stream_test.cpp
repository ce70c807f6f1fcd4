/*
 * Checks the stream buffer that turns output written to a std::ostream into log lines. Writes go
 * through a real stream into the buffer, whose callback collects the lines for comparison.
 */
#include "shell/startup/log_stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace quilby {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "[" + line + "]";
  return text;
}

TEST(LogStream, CutsWritesIntoTrimmedNonBlankLines) {
  struct Case {
    std::vector<std::string> writes;
    bool flush;
    std::vector<std::string> lines;
  };
  // A newline ends a line, however many writes it took; trailing blanks go, leading ones stay, and
  // blank lines are dropped. Text without a newline waits until a flush.
  const Case cases[] = {
      {{"hello\n"}, false, {"hello"}},
      {{"a\nb\n"}, false, {"a", "b"}},
      {{"par", "tial", " line\n"}, false, {"partial line"}},
      {{"  indented  \t\r\n"}, false, {"  indented"}},
      {{"\n", "   \n", "x\n\n"}, false, {"x"}},
      {{"waiting"}, false, {}},
      {{"waiting  "}, true, {"waiting"}},
      {{"   "}, true, {}},
      {{"done\nrest"}, true, {"done", "rest"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    LogStream buffer([&](const std::string& line) { lines.push_back(line); });
    std::ostream out(&buffer);
    for (const auto& w : c.writes) out << w;
    if (c.flush) out.flush();
    EXPECT_EQ(joined(lines), joined(c.lines)) << "writes: " << joined(c.writes) << " flush: " << c.flush;
  }
}

TEST(LogStream, WriteReportsFullLengthEvenWhenLoggingFails) {
  // A throwing callback must not reach the stream: a short count or failed flush would set its
  // error state and stop later output.
  LogStream buffer([](const std::string&) { throw std::runtime_error("log is gone"); });
  EXPECT_EQ(buffer.sputn("one\ntwo\n", 8), 8);
  std::ostream out(&buffer);
  out << "three\n" << std::flush;
  EXPECT_TRUE(out.good());
}

}  // namespace
}  // namespace quilby
