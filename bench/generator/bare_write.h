// The floor of any durable replacement of a file: write + fsync + rename of
// incompressible bytes of the same size beside it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "vault/key.h"

namespace quilby::bench {

// Fills a buffer with random bytes, writes it to a temporary file, flushes it, renames it over the
// target and returns the milliseconds taken. Filling the buffer and removing the result stay
// outside the clock. Any failing call throws with the temporary path in the message.
inline double bare_write_ms(const std::filesystem::path& folder, std::size_t bytes) {
  std::vector<std::uint8_t> data(bytes);
  fill_random(std::span<std::uint8_t>(data));
  const std::filesystem::path tmp = folder / "bare.tmp";
  const std::filesystem::path target = folder / "bare.bin";
  const auto fail = [&](const char* what) { throw std::runtime_error(std::string(what) + " " + tmp.string()); };
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot write");
  // write may accept fewer bytes than asked, so the loop goes on from done. A return of 0 counts
  // as failure, which keeps the loop from spinning.
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) fail("cannot write");
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot flush");
  if (::rename(tmp.c_str(), target.c_str()) != 0) fail("cannot rename");
  const double ms = elapsed_ms(start);
  std::filesystem::remove(target);
  return ms;
}

}  // namespace quilby::bench
