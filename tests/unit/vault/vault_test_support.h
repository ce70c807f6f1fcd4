/*
 * Gives the tests their surroundings: files that vanish with the test, bytes in comparable form
 * and log output that can be searched. The two classes work by scope, setting up in the
 * constructor and undoing it in the destructor, so a test that ends early cleans up too. The file
 * helpers throw when a file cannot be opened, which makes a missing fixture fail loudly.
 */
#pragma once
// Shared pieces of the vault tests: a scratch folder, whole-file reads and
// writes, the fixed vectors' folder, hex text and a capture of the log.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vault/bytes.h"

namespace quilby::test {

// Owns its folder and deletes it with everything inside. Copying is disabled because two owners
// would delete the same folder.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilby-vault-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a modifiable buffer, and pattern
    // holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code keeps a failed clean-up from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  // Names of everything in the folder, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare with a fixed list. Subfolders
    // appear by name and are not entered.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Stream buffer iterators pass each byte through unchanged, whitespace included. An empty file
  // gives empty Bytes.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, ByteView data) {
  // An existing file is cut to nothing first, so shorter data leaves no old tail behind.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The password of the fixed vectors, "Tr0ub4dor&3 Grüße" in UTF-8.
inline const std::string VECTOR_PASSWORD = "Tr0ub4dor&3 Gr\xc3\xbc\xc3\x9f" "e";

inline std::filesystem::path vault_fixtures() {
  const char* root = std::getenv("QUILBY_TEST_FIXTURES");
  if (!root) throw std::runtime_error("QUILBY_TEST_FIXTURES is not set");
  return std::filesystem::path(root) / "vault";
}

inline std::string to_hex(ByteView data) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : data) {
    // High half first: 0xAF becomes "af", always two digits a byte, so equal text means equal
    // bytes.
    out += HEX[b >> 4];
    out += HEX[b & 0xF];
  }
  return out;
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Sends the default logger's lines to a string while alive.
class LogCapture {
 public:
  // The former logger is kept for the destructor to put back. The sink holds a reference to
  // stream_, so the object must stay where it is, hence no copying.
  LogCapture() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // Runs before the members are destroyed, so the default logger stops pointing at stream_ while
  // it still exists.
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace quilby::test
