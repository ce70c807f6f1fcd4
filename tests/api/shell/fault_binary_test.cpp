// The real binary under real faults: a file-size limit, a full file system
// and a loose umask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>

#include "child_process.h"
#include "storage_faults.h"
#include "test_app.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* PASSWORD = "password-faults";

// A data directory (inside `root`), a free port and the copy serving on it.
struct Running {
  fs::path root;
  fs::path data;
  int port = free_port();
  std::unique_ptr<ChildProcess> copy;

  // The port goes into config.txt before the program starts. Construction does not wait until it
  // serves; open_company or the test does that.
  Running(fs::path root_dir, fs::path data_dir, std::map<std::string, std::string> env = {})
      : root(std::move(root_dir)), data(std::move(data_dir)) {
    fs::create_directories(data);
    std::ofstream(data / "config.txt") << "port = " << port << "\n";
    // insert leaves existing keys alone, so a value passed in by the test wins over these
    // defaults.
    env.insert({{"QUILBY_DATA_DIR", data.string()}, {"QUILBY_APP_WINDOW", "0"},
                {"XDG_CONFIG_HOME", (root / "config").string()}});
    copy = std::make_unique<ChildProcess>(quilby_binary(), env, root);
  }
  ~Running() {
    // Waiting after the kill means the process is gone before the test removes the folder. That is
    // why the tests keep this object in an inner block and call remove_all after it.
    if (copy->running()) copy->kill_now(SIGKILL);
    copy->wait_for_exit(20);
  }
  Client open_company() {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a Client.
    EXPECT_TRUE(wait_until_serving(port, 20)) << copy->stderr_text();
    Client client(port);
    EXPECT_EQ(client.post_form("/create", {{"name", "Faults"}, {"password", PASSWORD}, {"confirm", PASSWORD}}).status,
              302);
    return client;
  }
  fs::path enc() const { return data / "faults.db.enc"; }
};

// Builds a balanced entry, 10 debited to account 1000 and 10 credited to account 4000. The size of
// the notes decides how much the books grow when it is posted.
Json entry_with_notes(Client& client, std::size_t notes_bytes) {
  std::int64_t bank = 0, income = 0;
  for (const Json& account : client.get("/api/accounts").json()) {
    if (account["code"] == "1000") bank = account["id"];
    if (account["code"] == "4000") income = account["id"];
  }
  return {{"date", "2026-02-01"}, {"description", "Rent"}, {"notes", std::string(notes_bytes, 'n')},
          {"lines", Json::array({{{"account_id", bank}, {"debit", 10}}, {{"account_id", income}, {"credit", 10}}})}};
}

TEST(FaultBinary, AWriteBeyondTheFileSizeLimitIsRolledBackNotFatal) {
  const fs::path root = make_temp_dir("quilby-fsize");
  {
    Running s(root, root / "data");
    Client client = s.open_company();
    ASSERT_TRUE(fs::exists(s.enc()));
    // Leaves room for 4096 bytes of growth against 64 KiB of notes. Only the soft limit is
    // lowered; the hard one stays unlimited so that the soft one can be raised again later.
    const rlimit limited{static_cast<rlim_t>(fs::file_size(s.enc()) + 4096), RLIM_INFINITY};
    ASSERT_EQ(prlimit(s.copy->pid(), RLIMIT_FSIZE, &limited, nullptr), 0);

    const Reply refused = client.post("/api/transactions", entry_with_notes(client, 64 * 1024));
    EXPECT_EQ(refused.status, 500) << refused.body;
    EXPECT_NE(refused.json().value("error", "").find("has been rolled back"), std::string::npos) << refused.body;
    // Writing past the limit raises SIGXFSZ, which ends a process by default, so being alive shows
    // that the program got an ordinary write error instead.
    ASSERT_TRUE(s.copy->running()) << "killed by the limit: " << s.copy->stderr_text();

    const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(s.copy->pid(), RLIMIT_FSIZE, &lifted, nullptr), 0);
    // The same entry now goes through, which ties the refusal to the limit and shows that the
    // rollback left the books writable.
    EXPECT_EQ(client.post("/api/transactions", entry_with_notes(client, 64 * 1024)).status, 200);
  }
  fs::remove_all(root);
}

// SQLite keeps table-valued functions (json_each, pragma_table_info) bound to
// the schema they were first used on; a rolled-back write must leave no such
// statement pointing into the image it replaced.
TEST(FaultBinary, ARolledBackWriteLeavesNoStatementOnTheReplacedImage) {
  const fs::path root = make_temp_dir("quilby-rollback");
  {
    Running s(root, root / "data");
    Client client = s.open_company();
    std::int64_t bank = 0;
    for (const Json& account : client.get("/api/accounts").json()) {
      if (account["code"] == "1000") bank = account["id"];
    }
    int month = 0;
    const auto finish = [&] {
      // A new statement date for each call: finish runs twice here, giving 2026-01-28 and
      // 2026-02-28. The fixed "0" holds up to month 9.
      const std::string date = "2026-0" + std::to_string(++month) + "-28";
      return client.post("/api/reconcile/finish", {{"account_id", bank},
                                                   {"statement_date", date},
                                                   {"statement_balance", 0},
                                                   {"cleared_line_ids", Json::array()}});
    };
    // The order matters: finish comes before undo in each pass, so that the history has an entry
    // for at(0), which throws on an empty list.
    const std::vector<std::pair<std::string, std::function<Reply()>>> uses = {
        {"reconcile finish", finish},
        {"transaction list", [&] { return client.get("/api/transactions"); }},
        {"schedule E", [&] { return client.get("/api/reports/schedule-e?year=2026"); }},
        {"reconcile undo",
         [&] {
           const Json history = client.get("/api/reconcile/history?account_id=" + std::to_string(bank)).json();
           return client.post("/api/reconcile/" + std::to_string(history.at(0)["id"].get<std::int64_t>()) + "/undo");
         }},
    };
    // This first pass makes the program use its statements on the current image; without it there
    // would be nothing left over for a rollback to expose.
    for (const auto& [name, use] : uses) ASSERT_EQ(use().status, 200) << "before: " << name;

    for (const auto& [name, use] : uses) {
      // Measured anew in each round, since the uses that write can change the size of the file.
      const rlimit limited{static_cast<rlim_t>(fs::file_size(s.enc()) + 4096), RLIM_INFINITY};
      ASSERT_EQ(prlimit(s.copy->pid(), RLIMIT_FSIZE, &limited, nullptr), 0);
      EXPECT_EQ(client.post("/api/transactions", entry_with_notes(client, 400 * 1024)).status, 500) << name;
      const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
      // Lifted before the use is repeated, because finish and undo write too and would otherwise
      // fail on the limit itself.
      ASSERT_EQ(prlimit(s.copy->pid(), RLIMIT_FSIZE, &lifted, nullptr), 0);

      const Reply after = use();
      ASSERT_TRUE(s.copy->running()) << name << " after a rollback: " << s.copy->stderr_text();
      EXPECT_EQ(after.status, 200) << name << ": " << after.body;
    }
  }
  fs::remove_all(root);
}

bool holds_upload_copy(const fs::path& folder) {
  // With an error code a missing folder gives an empty iteration instead of an exception; the
  // polling may start before the folder exists.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().starts_with("quilby-import-")) return true;
  }
  return false;
}

// The plaintext copy of an upload lives in the program's own folder, so that
// what a kill leaves behind is found and removed at the next start.
TEST(FaultBinary, AnUploadCopyLeftByAKillIsRemovedAtTheNextStart) {
  const fs::path root = make_temp_dir("quilby-upload-kill");
  const fs::path data = root / "data";
  const fs::path uploads = data / "uploads";
  {
    Running s(root, data);
    Client client = s.open_company();
    std::string csv = "Date,Description,Amount\n";
    while (csv.size() < 24 * 1024 * 1024) csv += "2026-01-05,Hardware store purchase for the flat,-12.34\n";
    const std::string boundary = "quilbyuploadboundary";
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.csv\"\r\n"
                             "Content-Type: text/csv\r\n\r\n" + csv + "\r\n--" + boundary + "--\r\n";
    std::atomic<bool> answered{false};
    std::thread uploading([&] {
      Client uploader(s.port);
      uploader.set_cookie(client.cookie());
      try {
        uploader.send("POST", "/api/import/parse", body, "multipart/form-data; boundary=" + boundary);
      } catch (const std::exception&) {  // the kill cuts the answer off
      }
      // Set after an exception as well, or the polling loop would never end if the upload broke
      // off before a copy was seen.
      answered = true;
    });
    bool seen = false;
    // Polls without sleeping because the copy is short-lived. It ends when a copy is seen or when
    // the upload is over.
    while (!answered && !(seen = holds_upload_copy(uploads))) {
    }
    if (seen) s.copy->kill_now(SIGKILL);
    // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole test program.
    uploading.join();
    ASSERT_TRUE(seen) << "no copy of the upload appeared in " << uploads;
    ASSERT_TRUE(holds_upload_copy(uploads)) << "the kill left no copy to clean";
    EXPECT_EQ(fs::status(uploads).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  {
    // A second start on the same data directory. It gets a new port, and config.txt is rewritten
    // to match.
    Running again(root, data);
    ASSERT_TRUE(wait_until_serving(again.port, 20)) << again.copy->stderr_text();
    // Checked as soon as the program serves, so the cleaning has to be done by then and not at
    // some later time.
    EXPECT_FALSE(holds_upload_copy(uploads));
  }
  fs::remove_all(root);
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For "VmRSS:   12345 kB" the label's six characters are cut off; stol skips the blanks and
    // stops at the unit, giving 12345. Without such a line the result is 0.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// Each worker gives back what a large answer needed once it is sent, rather
// than keeping it for its next request.
TEST(FaultBinary, LargeAnswersOnNewConnectionsLeaveTheServerNoMoreThanTwiceItsSize) {
  const fs::path root = make_temp_dir("quilby-large-answers");
  {
    // A sanitizer build's quarantine would hold every freed block for a while, whatever the server does.
    Running s(root, root / "data", {{"ASAN_OPTIONS", "quarantine_size_mb=0"}});
    Client client = s.open_company();
    Json entry = entry_with_notes(client, 0);
    const Json bank_line = entry["lines"][0], income_line = entry["lines"][1];
    entry["lines"] = Json::array();
    // 8000 debits and 8000 credits of 10 keep the entry balanced. With at least 300 characters of
    // memo on each of the 16000 lines, the export holds over 4.8 million bytes, above the 4194304
    // asked for below.
    for (int i = 0; i < 8000; ++i) {
      Json debit = bank_line, credit = income_line;
      debit["memo"] = credit["memo"] = std::to_string(i) + std::string(300, 'm');
      entry["lines"].push_back(debit);
      entry["lines"].push_back(credit);
    }
    ASSERT_EQ(client.post("/api/transactions", entry).status, 200);
    const auto large_answer = [&] {
      Client fresh(s.port);  // a connection of its own
      fresh.set_cookie(client.cookie());
      return fresh.get("/api/export/transactions").body.size();
    };
    // Also a warm-up: the size measured next already includes what one large answer leaves behind,
    // so the comparison shows only what the further ones add.
    ASSERT_GT(large_answer(), 4u << 20);
    const long before = resident_kib(s.copy->pid());

    std::vector<std::thread> requests;
    std::atomic<std::size_t> answered{0};
    // Sixteen answers at once, each over 4 MiB. The lambda refers to local variables, so the
    // threads are joined before these go out of scope.
    for (int i = 0; i < 16; ++i) requests.emplace_back([&] { answered += large_answer() > 0; });
    for (std::thread& request : requests) request.join();
    ASSERT_EQ(answered, 16u);
    const long after = resident_kib(s.copy->pid());
    EXPECT_LT(after, 2 * before) << before << " kB resident before the answers, " << after << " kB after";
  }
  fs::remove_all(root);
}

// How often `needle` occurs in the writable private memory of process `pid`;
// mappings above a gigabyte (a sanitizer's reserved shadow) are not read.
std::size_t occurrences_in_memory(pid_t pid, const std::string& needle) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t found = 0;
  std::string chunk(1 << 20, '\0');
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t from = 0, to = 0;
    char perms[5] = {};
    // Lines look like "7f10-7f20 rw-p ...". Only readable, writable, private mappings pass, which
    // is where heap and stacks lie.
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || std::string(perms) != "rw-p") continue;
    if (to - from > (std::uintptr_t{1} << 30)) continue;
    // Steps are shorter than a chunk by the needle's length, so a needle across a boundary is seen
    // whole in the next read. With a 16-byte needle the step is 1048560. A hit lying exactly in
    // the overlap counts twice, which does not matter when the count is compared with zero.
    for (std::uintptr_t at = from; at < to; at += chunk.size() - needle.size()) {
      const ssize_t got = ::pread(mem, chunk.data(), std::min<std::size_t>(chunk.size(), to - at), static_cast<off_t>(at));
      if (got <= 0) break;
      const std::string_view read(chunk.data(), static_cast<std::size_t>(got));
      for (std::size_t hit = read.find(needle); hit != std::string_view::npos; hit = read.find(needle, hit + 1)) ++found;
      // A short read means the end of the mapping, or a page that cannot be read, so the next
      // mapping follows.
      if (static_cast<std::size_t>(got) < chunk.size()) break;
    }
  }
  ::close(mem);
  return found;
}

// Every database image begins with SQLite's header: after a lock none may be left in memory.
TEST(FaultBinary, AfterALockNoImageOfTheBooksStaysInMemory) {
  const fs::path root = make_temp_dir("quilby-wipe");
  {
    Running s(root, root / "data", {{"ASAN_OPTIONS", "quarantine_size_mb=0"}});
    Client client = s.open_company();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(client.post("/api/transactions", entry_with_notes(client, 2000)).status, 200);
    ASSERT_EQ(client.get("/api/transactions").status, 200);
    // The length is given because the header's sixteenth byte is a NUL, at which a plain string
    // conversion would stop.
    const std::string header("SQLite format 3\0", 16);
    // Shows that the search can read this process and finds an image when there is one; without
    // it, the zero after the lock could come from a search that sees nothing.
    ASSERT_GT(occurrences_in_memory(s.copy->pid(), header), 0u) << "an unlocked company's image is in memory";
    ASSERT_EQ(client.post("/lock").status, 302);
    // Read right after the redirect arrives, so the images have to be gone before the lock request
    // is answered.
    EXPECT_EQ(occurrences_in_memory(s.copy->pid(), header), 0u);
  }
  fs::remove_all(root);
}

// The data directory on a small tmpfs, filled to the last byte.
TEST(FaultBinary, AFullDiskRefusesTheWriteAndStillLocksTheUnchangedBooks) {
  const fs::path root = make_temp_dir("quilby-full");
  const fs::path disk = root / "disk";
  fs::create_directories(disk);
  // Needs mount rights, so the test is skipped where they are lacking. The folder is removed by
  // hand here because the guard below does not exist yet.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0) {
    fs::remove_all(root);
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights); the full-disk case is not run";
  }
  // Unmounted however the test ends, so that a failing run leaves no mount behind.
  struct Mounted {
    fs::path root, disk;
    ~Mounted() {
      // Unmounting comes first, since a mount point cannot be removed. The program runs in a later
      // inner block, so it has ended before this destructor runs.
      unmount(disk);
      fs::remove_all(root);
    }
  } mounted{root, disk};
  {
    Running s(root, disk / "data");
    Client client = s.open_company();
    ASSERT_EQ(client.post("/api/transactions", entry_with_notes(client, 16)).status, 200);
    // A deleted file that is still open keeps its space. If the program closed one after the fill,
    // the write would find room and the refusal would not happen.
    ASSERT_TRUE(no_deleted_file_held(s.copy->pid(), disk));
    fill(disk / "filler");
    EXPECT_EQ(client.post("/api/transactions", entry_with_notes(client, 16)).status, 500);
    // The refused write was rolled back: the snapshot on disk is the books, and locking needs no room.
    EXPECT_EQ(client.post("/lock").status, 302);
    for (const char* left : {"faults.db.emergency.db", "faults.db.emergency.db.tmp"}) {
      EXPECT_FALSE(fs::exists(s.data / left)) << left;
    }
    std::ifstream log(s.data / "quilby.log");
    // The log file lies on the full disk and may have had no room for the line, so the standard
    // error output is searched along with it.
    const std::string logged = s.copy->stderr_text() + std::string(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logged.find("COULD NOT PERSIST DB"), std::string::npos) << logged;

    fs::remove(disk / "filler");
    for (const auto& file : fs::directory_iterator(s.data)) {
      EXPECT_EQ(file.path().string().find(".tmp"), std::string::npos) << file.path();
    }
  }
}

TEST(FaultBinary, WhatTheProgramWritesIsTheUsersAloneUnderALooseUmask) {
  const fs::path root = make_temp_dir("quilby-umask");
  // The program inherits this mask when it starts, and 022 leaves new files readable by everyone.
  // The old mask is put back once the process is running.
  const mode_t saved = ::umask(022);
  {
    Running s(root, root / "data");
    ::umask(saved);
    Client client = s.open_company();
    ASSERT_EQ(client.post("/lock").status, 302);
    // Locking and unlocking once brings the backups folder into being, so that the walk below
    // covers it as well.
    ASSERT_EQ(client.post_form("/unlock/faults", {{"password", PASSWORD}}).status, 302);
    ASSERT_TRUE(fs::exists(s.data / "faults.db.enc.backups"));
    const auto others = fs::perms::group_all | fs::perms::others_all;
    // The test itself created this directory under the loose mask, with mode 755, so passing means
    // that the program tightened it.
    EXPECT_EQ(fs::status(s.data).permissions() & others, fs::perms::none) << s.data;
    for (const auto& entry : fs::recursive_directory_iterator(s.data)) {
      if (entry.path().filename() == "config.txt") continue;  // written by this test
      EXPECT_EQ(entry.symlink_status().permissions() & others, fs::perms::none) << entry.path();
    }
  }
  ::umask(saved);
  fs::remove_all(root);
}

}  // namespace
}  // namespace quilby::test
