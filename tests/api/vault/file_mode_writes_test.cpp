// Writing requests on books kept as a working file: a snapshot that cannot be
// written puts the working file back exactly as it was, whether or not it was
// the last snapshot, on a full disk as well; a working file left half put back
// is set aside at the next unlock.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "company_app.h"
#include "shell/base_dir.h"
#include "shell/http.h"
#include "shell/request_context.h"
#include "storage_faults.h"
#include "vault/active_company.h"
#include "vault/container.h"
#include "vault/get_db.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/preimage.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/unlock.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

timespec modified_time(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

// One company "books" unlocked in file mode, its data directory on a small
// file system of its own where one can be mounted (so that it can be filled).
class FileModeWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lock_all());
    root_ = test::make_temp_dir("quilby-file-writes");
    dir_ = root_ / "disk";
    fs::create_directories(dir_);
    small_disk_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=8m") == 0;
    set_base_dir(dir_);
    write_companies(Json::array({{{"id", "books"}, {"name", "Books"}, {"db", "books.db"}, {"properties", Json::array()}}}));
    set_active("books");
    db_ = dir_ / "books.db";
    fill_random(key_.writable_bytes());
    salt_ = new_salt();
    unlock();
    ASSERT_TRUE(lock_all());
    set_mem_limit_bytes(0);  // any image is above it
    unlock();
    ASSERT_EQ(db_mode(), DbMode::file);
  }
  void TearDown() override {
    set_mem_limit_bytes(MEM_LIMIT_BYTES);
    lock_all();
    if (small_disk_) test::unmount(dir_);
    fs::remove_all(root_);
  }
  void unlock() {
    set_db_key(key_, salt_);
    unlock_active();
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A writing request that adds `text`, answered `status` by its handler;
  // `before_persist` runs between its commit and the persist step. Returns
  // the answer that replaced the handler's, and whether the request kept a
  // copy of the working file beside it.
  std::pair<std::optional<Answer>, bool> request(const std::string& text, int status,
                                                 const std::function<void()>& before_persist) {
    test::ProbeWrite write(unlock_generation());
    RequestContext& context = write.context;
    RequestScope scope(context);
    test::insert_probe_row(text);
    const std::vector<std::string> during = listing();
    const bool copied = std::any_of(during.begin(), during.end(), [](const std::string& name) {
      return name.starts_with("preimage.");
    });
    before_persist();
    std::optional<Answer> replaced =
        persist_after_request(context, status < 400 ? Answer::success() : Answer::json({{"error", "no"}}, status));
    drop_preimage(context);
    return {std::move(replaced), copied};
  }

  fs::path root_, dir_, db_;
  bool small_disk_ = false;
  Key key_;
  Salt salt_{};
};

TEST_F(FileModeWrites, AWriteThatCannotBeStoredPutsTheWorkingFileBackExactly) {
  enum class Fault { answered_with_an_error, no_room_for_the_container, full_disk };
  struct Case {
    const char* name;
    Fault fault;
    bool saved_before;  // the working file is the last snapshot when the request starts
  };
  const Case cases[] = {
      {"the handler answers 400 after writing", Fault::answered_with_an_error, true},
      {"no room for the container", Fault::no_room_for_the_container, true},
      {"the disk is full", Fault::full_disk, true},
      {"no room, with changes not yet in the snapshot", Fault::no_room_for_the_container, false},
      {"the disk is full, with changes not yet in the snapshot", Fault::full_disk, false},
  };
  std::vector<std::string> rows{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault == Fault::full_disk && !small_disk_) {
      std::printf("  [ skipped ] %s: no small file system can be mounted here\n", c.name);
      continue;
    }
    if (c.saved_before) {
      ASSERT_TRUE(snapshot_current());
    } else {
      test::insert_probe_row("outside any request");  // committed to the working file, not yet sealed
      rows.push_back("outside any request");
      ASSERT_FALSE(snapshot_current());
    }
    const Bytes working = read_file(db_);
    const timespec time = modified_time(db_);
    const Bytes enc = read_file(enc_path(db_));
    const std::vector<std::string> files = listing();

    std::optional<test::FileSizeLimit> limit;
    const fs::path filler = dir_ / "filler";
    const auto [replaced, copied] = request("refused", c.fault == Fault::answered_with_an_error ? 400 : 200, [&] {
      if (c.fault == Fault::no_room_for_the_container) limit.emplace(fs::file_size(db_) + 8);
      if (c.fault == Fault::full_disk) test::fill(filler);
    });
    limit.reset();
    fs::remove(filler);

    EXPECT_EQ(copied, !c.saved_before) << "a copy is kept only when the snapshot is not the working file";
    if (c.fault == Fault::answered_with_an_error) {
      EXPECT_FALSE(replaced.has_value());
    } else {
      ASSERT_TRUE(replaced.has_value());
      EXPECT_EQ(replaced->status, 500);
      EXPECT_EQ(replaced->body.find(ROLLED_BACK_MESSAGE) == std::string::npos, false) << replaced->body;
    }
    EXPECT_TRUE(read_file(db_) == working) << "the working file differs from what it was before the request";
    EXPECT_EQ(modified_time(db_).tv_sec, time.tv_sec);
    EXPECT_EQ(modified_time(db_).tv_nsec, time.tv_nsec);
    EXPECT_TRUE(read_file(enc_path(db_)) == enc);
    EXPECT_EQ(listing(), files);
    EXPECT_EQ(test::probe_rows(), rows);

    // The books go on: the next request is stored, and so is what was not yet.
    const auto [stored, _] = request("stored", 200, [] {});
    EXPECT_FALSE(stored.has_value());
    rows.push_back("stored");
    EXPECT_TRUE(snapshot_current());
  }
  EXPECT_EQ(test::probe_rows_in_container(db_, key_), rows);
}

TEST_F(FileModeWrites, AWorkingFileLeftHalfPutBackIsSetAsideAtUnlock) {
  ASSERT_FALSE(request("saved", 200, [] {}).first.has_value());
  // A crash part-way through putting the snapshot back leaves a file newer
  // than `<db>.enc` whose header is not yet written.
  Bytes torn = read_file(db_);
  std::fill_n(torn.begin(), 16, 0);
  torn[torn.size() / 2] ^= 1;
  ASSERT_TRUE(lock_all());
  std::ofstream(db_, std::ios::binary).write(reinterpret_cast<const char*>(torn.data()),
                                             static_cast<std::streamsize>(torn.size()));
  unlock();
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"saved"});
  const std::vector<std::string> files = listing();
  EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                          [](const std::string& name) { return name.starts_with("books.db.damaged-"); }));
}

}  // namespace
}  // namespace quilby
