#include "vault/sealed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "vault/container.h"
#include "vault/enc_temp.h"
#include "vault/gcm_stream.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using detail::fail_step;

// Small enough for the encrypted piece to be written, and the decrypted one
// compared, while they are still in the processor's cache.
constexpr std::size_t PIECE = std::size_t{1} << 20;

// How far the writer has got, for the thread that checks behind it.
class Progress {
 public:
  struct Seen {
    std::uint64_t written;
    bool sealed;
    bool abandoned;
  };
  void wrote(std::uint64_t bytes) { change([&] { written_ = bytes; }); }
  void sealed() { change([&] { sealed_ = true; }); }
  void abandon() { change([&] { abandoned_ = true; }); }
  // Waits until more than `checked` bytes are written, the tag is, or the write is given up.
  Seen wait_past(std::uint64_t checked) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return abandoned_ || sealed_ || written_ > checked; });
    return {written_, sealed_, abandoned_};
  }

 private:
  template <class Step>
  void change(Step step) {
    {
      std::lock_guard lock(mutex_);
      step();
    }
    ready_.notify_one();
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::uint64_t written_ = 0;
  bool sealed_ = false;
  bool abandoned_ = false;
};

struct Files {
  const fs::path& tmp_path;
  int tmp;
  ByteView source;     // the plaintext, mapped or in memory
  std::uint64_t size;  // of the plaintext
  Bytes* read_back;    // when given, receives the whole plaintext as read back
};

// The check behind the writer: true when every piece, once forced to disk,
// decrypts to the source's bytes, the file ends with a tag that
// authenticates them, and nothing follows it.
bool check_behind(const Files& files, const Key& key, Progress& progress) {
  const std::uint64_t total = HEADER_BYTES + files.size + TAG_BYTES;
  // Mapped at its final size; only what the writer has written is touched.
  const detail::Mapping written(files.tmp, total, false, files.tmp_path);
  const ByteView on_disk = written.bytes();
  GcmStream opener(GcmStream::Direction::open, key, on_disk.subspan(SALT_BYTES, NONCE_BYTES));
  Bytes piece(files.read_back ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, files.size)));
  std::uint64_t checked = 0;
  for (;;) {
    const Progress::Seen seen = progress.wait_past(checked);
    if (seen.abandoned) return false;
    while (checked < seen.written) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, seen.written - checked));
      std::uint8_t* plain = files.read_back ? files.read_back->data() + checked : piece.data();
      const std::uint64_t at = HEADER_BYTES + checked;
      if (::sync_file_range(files.tmp, static_cast<off_t>(at), static_cast<off_t>(n),
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        fail_step("Could not flush", files.tmp_path);
      }
      opener.update(on_disk.subspan(static_cast<std::size_t>(at), n), plain);
      const ByteView expected = files.source.subspan(static_cast<std::size_t>(checked), n);
      if (!std::equal(expected.begin(), expected.end(), plain)) return false;
      checked += n;
    }
    if (seen.sealed) break;
  }
  struct stat st {};
  if (::fstat(files.tmp, &st) != 0) fail_step("Could not examine", files.tmp_path);
  if (static_cast<std::uint64_t>(st.st_size) != total) return false;
  return opener.opens_with(on_disk.last(TAG_BYTES));
}

// Runs the check on its own thread; joined (and abandoned first, when the
// writer gave up) before the files it reads are closed.
class Checker {
 public:
  Checker(const Files& files, const Key& key)
      : thread_([this, &files, &key] {
          try {
            passed_ = check_behind(files, key, progress_);
          } catch (...) {
            error_ = std::current_exception();
          }
        }) {}
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;
  ~Checker() {
    if (thread_.joinable()) {
      progress_.abandon();
      thread_.join();
    }
  }
  Progress& progress() { return progress_; }
  // Waits for the check; throws what it threw.
  bool passed() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return passed_;
  }

 private:
  Progress progress_;
  bool passed_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: started once the rest is built
};

// Seals `plain` into `<db>.enc` as described in the header.
void seal_verified(const fs::path& db_path, ByteView plain, const Key& key, const Salt& salt, Bytes* read_back) {
  const std::uint64_t size = plain.size();
  if (read_back) read_back->resize(plain.size());
  detail::EncTemp tmp(db_path);
  Nonce nonce;
  fill_random(nonce);
  std::array<std::uint8_t, HEADER_BYTES> header{};
  std::copy(salt.begin(), salt.end(), header.begin());
  std::copy(nonce.begin(), nonce.end(), header.begin() + SALT_BYTES);
  tmp.write_at(header, 0);

  GcmStream sealer(GcmStream::Direction::seal, key, nonce);
  const Files files{tmp.path(), tmp.fd(), plain, size, read_back};
  Checker checker(files, key);
  Bytes sealed(static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, size)));
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sealed.size(), size - done));
    sealer.update(plain.subspan(static_cast<std::size_t>(done), n), sealed.data());
    tmp.write_at(ByteView(sealed).first(n), HEADER_BYTES + done);
    // The disk starts on this piece at once; the checker waits for it to land.
    ::sync_file_range(tmp.fd(), static_cast<off_t>(HEADER_BYTES + done), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
    done += n;
    checker.progress().wrote(done);
  }
  tmp.write_at(sealer.seal_tag(), HEADER_BYTES + size);
  checker.progress().sealed();
  tmp.flush();
  if (!checker.passed()) detail::fail_round_trip(db_path);
  tmp.put_in_place();
}

}  // namespace

void seal_file_verified(const fs::path& db_path, const Key& key, const Salt& salt) {
  const detail::UniqueFd source(db_path, O_RDONLY);
  // Encrypted and compared where the file lies in memory: no copies of it.
  const detail::Mapping plain(source.get(), source.size(), true, db_path);
  seal_verified(db_path, plain.bytes(), key, salt, nullptr);
}

void seal_image_verified(const fs::path& db_path, ByteView image, const Key& key, const Salt& salt,
                         Bytes& read_back) {
  seal_verified(db_path, image, key, salt, &read_back);
}

}  // namespace quilby
