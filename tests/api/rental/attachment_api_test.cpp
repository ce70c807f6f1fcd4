// Receipts through the real server: what an upload must be, the encrypted
// file beside the books, the download's headers and refusals, removal, and
// what a crash between a file and its row leaves for the next unlock.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "open_company_suite.h"
#include "vault/active_company.h"
#include "vault/attachment_store.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// Shared by open_company(), relock() and the password change test. That last test must set this
// value again before it ends, or a relock() in a later test would try the wrong password.
const std::string PASSWORD = "receipts password";

// Binary mode keeps the bytes as they are on disk. A path that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A connection of its own to the server, for what the client library would
// hide: the header bytes as sent, a body sent in two halves.
class RawConnection {
 public:
  // A constructor cannot return a failure, so the outcome is kept in connected_ and shows up as a
  // false from send_all(). Port and address go into the struct in network byte order.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // Closing here is also how a test hangs up on the server: letting the object go out of scope in
  // the middle of a request cuts that request off.
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would hold the same descriptor and close it a second time.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // One send() has to take everything: a short count is reported as false and not retried.
  bool send_all(const std::string& bytes) {
    return connected_ && ::send(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the server closes (the requests ask it to).
  std::string receive_all() {
    std::string answer;
    char buffer[4096];
    // recv() gives 0 when the server closes and a negative value on an error, and both end the
    // loop. A request without "Connection: close" could leave this waiting on a connection the
    // server keeps open.
    for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    return answer;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The company is opened once and shared by all the tests here, so rows and files from one test are
// still there in the next. Tests keep apart by filing under entry ids of their own, such as 9, 12
// or 55; a new test needs an unused id, or the counts and lists checked elsewhere change.
class AttachmentApiTest : public OpenCompanySuite<AttachmentApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Receipts Co", PASSWORD); }

  static fs::path folder() { return attachments_folder(get_db_path()); }

  // Returns the reply unchecked, so a test can look at refusals as well as successes. With no
  // entity_type among the fields the server picks the kind itself, and a query without entity_type
  // finds the same rows.
  static Reply attach(const std::string& filename, const std::string& content,
                      std::map<std::string, std::string> fields = {{"entity_id", "1"}}) {
    return client->post_file("/api/attachments", filename, content, fields);
  }

  // The id of a newly stored file, which must succeed.
  static std::int64_t stored(const std::string& filename, const std::string& content, const std::string& entity_id = "1",
                             const std::string& entity_type = "transaction") {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. An answer without an id gives 0.
    const Reply reply = attach(filename, content, {{"entity_id", entity_id}, {"entity_type", entity_type}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  static Reply file(std::int64_t id) { return client->get("/api/attachments/" + std::to_string(id) + "/file"); }

  // Unlocking is what makes the server tidy the attachments folder, so a test calls this after
  // arranging files there. A failed ASSERT leaves only this function, not the test that called it.
  static void relock() {
    ASSERT_EQ(client->post("/lock").status, 302);
    ASSERT_EQ(client->post_form("/unlock/" + get_active_id(), {{"password", PASSWORD}}).status, 302);
  }
};

// To show the order, a case may be wrong in more than one way: the "boat" upload also lacks an
// entity_id, yet the answer is about the kind. That answer also shows the kind trimmed, and the
// .TIFF case shows the suffix put in lower case.
TEST_F(AttachmentApiTest, UploadsAreCheckedInOrder) {
  struct Case {
    std::string what, filename, content;
    std::map<std::string, std::string> fields;
    std::string error;
  };
  // 10 * 1024 * 1024 is 10,485,760, so this is one byte past the limit.
  // TheLimitIsTenMebibytesExactly covers the other side.
  const std::string over(10'485'761, 'x');
  const std::vector<Case> cases = {
      {"no file part", "", "", {{"entity_id", "1"}}, "No file was sent."},
      {"unknown kind before the id", "a.pdf", "x", {{"entity_type", " boat "}}, "Unknown kind 'boat'."},
      {"no entry", "a.pdf", "x", {{"entity_id", "first"}}, "Which entry is this receipt for?"},
      {"a type Quilby does not store", "scan.TIFF", "x", {{"entity_id", "1"}},
       ".tiff is not one Quilby stores. Use a PDF or a photo."},
      {"no suffix", "receipt", "x", {{"entity_id", "1"}}, "That file type is not one Quilby stores. Use a PDF or a photo."},
      {"only a dot name", "..", "x", {{"entity_id", "1"}}, "That file type is not one Quilby stores. Use a PDF or a photo."},
      {"a byte over 10 MiB", "big.pdf", over, {{"entity_id", "1"}},
       "That file is over 10 MB. A photograph of a receipt should be well under it — try a lower resolution, or "
       "save it as a PDF."},
      {"empty", "a.pdf", "", {{"entity_id", "1"}}, "That file is empty."},
  };
  for (const Case& c : cases) {
    const Reply reply = attach(c.filename, c.content, c.fields);
    EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.what;
  }
  // No refused upload left a row. This holds only while no other test files a receipt under
  // transaction 1.
  EXPECT_EQ(client->get("/api/attachments?entity_id=1").json()["attachments"], Json::array());
}

// The name shown and sent is the last path component, without control
// characters or marks that reorder it, and at most 255 bytes.
TEST_F(AttachmentApiTest, FileNamesAreMadeSafe) {
  struct Case {
    std::string sent, kept, mime;
  };
  // 300 letters and ".pdf" make 304 bytes. The cut is taken from the stem, leaving 251 + 4 = 255,
  // so the suffix survives and the type is still known.
  const std::string long_stem(300, 'r');
  // Both slash and backslash count as separators. The bytes E2 80 AE are the right-to-left
  // override, which would make "gpj.pdf" read as "fdp.jpg" on screen. Valid UTF-8 such as the
  // accented e is kept, while the stray FF byte becomes an underscore.
  const std::vector<Case> cases = {
      {"C:\\Users\\me\\Receipt.JPG", "Receipt.JPG", "image/jpeg"},
      {"../../etc/passwd.txt", "passwd.txt", "text/plain"},
      {"in\xE2\x80\xAEgpj.pdf", "ingpj.pdf", "application/pdf"},
      {"tab\tand\x7F.csv", "taband.csv", "text/csv"},
      {"caf\xC3\xA9.png", "caf\xC3\xA9.png", "image/png"},
      {"bad\xFF.gif", "bad_.gif", "image/gif"},
      {long_stem + ".pdf", std::string(251, 'r') + ".pdf", "application/pdf"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // An entry for each case, 100 upwards, so that each list below holds exactly one row.
    const std::string entity = std::to_string(100 + i);
    const Reply reply = attach(cases[i].sent, "content", {{"entity_id", entity}});
    ASSERT_EQ(reply.status, 200) << cases[i].kept << ": " << reply.body;
    EXPECT_EQ(reply.json()["filename"], cases[i].kept);
    const Json listed = client->get("/api/attachments?entity_id=" + entity).json()["attachments"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["filename"], cases[i].kept);
    // Every case sends the same content, so the type can only come from the suffix, whatever its
    // case: ".JPG" gives image/jpeg.
    EXPECT_EQ(listed[0]["mime"], cases[i].mime);
  }
}

TEST_F(AttachmentApiTest, AFileIsStoredEncryptedAndServedInlineAsItsType) {
  // The phrase "hardware store" is the marker searched for on disk, and the script tag is there to
  // show that content resembling HTML is still served as an image.
  const std::string photo = "\x89PNG receipt from the hardware store <script>alert(1)</script>";
  const std::int64_t id = stored("Hardware \"store\".png", photo, "7", "deposit");
  // The name on disk is not known here, so every file in the folder is searched, including those
  // other tests left.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
    EXPECT_EQ(read_file(entry.path()).find("hardware store"), std::string::npos) << entry.path() << " is plaintext";
  }
  const Reply reply = file(id);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, photo);
  EXPECT_EQ(reply.header("content-type"), "image/png");
  RawConnection raw(app->port());
  ASSERT_TRUE(raw.send_all("GET /api/attachments/" + std::to_string(id) + "/file HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Cookie: " + client->cookie() + "\r\nConnection: close\r\n\r\n"));
  const std::string sent = raw.receive_all();
  // The plain filename has the space and both quotes replaced by underscores, for clients that
  // read only that form; filename* carries the real name percent-encoded. The line breaks at both
  // ends of the pattern pin the whole header line.
  EXPECT_NE(sent.find("\r\nContent-Disposition: inline; filename=\"Hardware__store_.png\"; "
                      "filename*=UTF-8''Hardware%20%22store%22.png\r\n"),
            std::string::npos)
      << sent.substr(0, sent.find("\r\n\r\n"));
  // nosniff stops a browser from guessing a type from the content, which would undo the type
  // chosen by suffix.
  EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(reply.header("content-security-policy").rfind("default-src 'none';", 0), 0u)
      << reply.header("content-security-policy");
  // With no script-src of its own, the policy's default-src 'none' governs scripts too, so none
  // may run.
  EXPECT_EQ(reply.header("content-security-policy").find("script-src"), std::string::npos);

  const std::int64_t text = stored("notes.txt", "<html><script>alert(1)</script>", "7", "deposit");
  EXPECT_EQ(file(text).header("content-type"), "text/plain; charset=utf-8");

  // Blank items and spaces in the list are tolerated. Entries 3 and 8 have no files and are left
  // out instead of being counted as 0; entry 7 has the photo and the notes, hence 2.
  const Json counts = client->get("/api/attachments?entity_type=deposit&ids=3,,7, 8").json();
  EXPECT_EQ(counts, Json({{"counts", {{"7", 2}}}}));
  EXPECT_EQ(client->get("/api/attachments?entity_type=deposit&ids=").json(), Json({{"counts", Json::object()}}));
  // One bad item refuses the whole list, although 3 alone would be valid.
  const Reply bad_ids = client->get("/api/attachments?ids=3,x");
  EXPECT_EQ(bad_ids.status, 400);
  EXPECT_EQ(bad_ids.json()["error"], "Invalid ids.");
  const Reply no_entity = client->get("/api/attachments?entity_id=");
  EXPECT_EQ(no_entity.status, 400);
  EXPECT_EQ(no_entity.json()["error"], "Which entry?");
}

TEST_F(AttachmentApiTest, TheLimitIsTenMebibytesExactly) {
  const std::string exact(10'485'760, 'p');
  const Reply reply = attach("scan.pdf", exact, {{"entity_id", "55"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The size reported is that of the content sent, not of the encrypted file.
  EXPECT_EQ(reply.json()["bytes"], 10'485'760);
  EXPECT_EQ(file(reply.json()["id"].get<std::int64_t>()).body.size(), exact.size());
}

// Altered, swapped for another valid container, or gone: each is its own answer.
TEST_F(AttachmentApiTest, AStoredFileThatChangedIsNeverServed) {
  const fs::path dir = folder();
  // Lists the folder as it is at the moment of the call; new_file() calls it again to see what has
  // been added.
  const auto before = [&] {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  };
  // Finds the file a single upload made, so the snapshot passed in must be taken just before that
  // upload. With nothing new it returns an empty path, which the ASSERTs below catch.
  const auto new_file = [&](const std::set<std::string>& old) {
    for (const std::string& name : before()) {
      if (!old.contains(name)) return dir / name;
    }
    return fs::path();
  };
  std::set<std::string> names = before();
  const std::int64_t flipped = stored("flipped.pdf", "first receipt", "9");
  const fs::path flipped_path = new_file(names);
  names = before();
  const std::int64_t other = stored("other.pdf", "second receipt", "9");
  const fs::path other_path = new_file(names);
  ASSERT_FALSE(flipped_path.empty());
  ASSERT_FALSE(other_path.empty());

  std::string bytes = read_file(flipped_path);
  // One flipped bit in the middle is enough for the file to fail to open, which is answered with
  // 500.
  bytes[bytes.size() / 2] ^= 1;
  std::ofstream(flipped_path, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(file(flipped).status, 500);

  // The other receipt's file is intact and opens, but its content is not what this row recorded,
  // so the answer is 409 and not 500.
  fs::copy_file(other_path, flipped_path, fs::copy_options::overwrite_existing);
  const Reply swapped = file(flipped);
  EXPECT_EQ(swapped.status, 409);
  EXPECT_EQ(swapped.json()["error"],
            "This file does not match what was filed — its checksum has changed. It has not been opened.");

  fs::remove(other_path);
  const Reply missing = file(other);
  EXPECT_EQ(missing.status, 410);
  EXPECT_EQ(missing.json()["error"],
            "The file is missing from the attachments folder. It was recorded, but the file itself is not there — "
            "restore it from a backup.");
  EXPECT_EQ(client->del("/api/attachments/" + std::to_string(other)).status, 200) << "a missing file is no error";
  EXPECT_EQ(client->del("/api/attachments/" + std::to_string(flipped)).status, 200);
  EXPECT_FALSE(fs::exists(flipped_path)) << "the file goes with its row";
  const Reply gone = client->del("/api/attachments/" + std::to_string(flipped));
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.json()["error"], "That receipt is not on file.");
  EXPECT_EQ(file(flipped).status, 404);

  const Json audit = client->get("/api/audit-log?limit=500").json();
  const std::string text = audit.dump();
  EXPECT_NE(text.find("Attached flipped.pdf to transaction 9"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("Removed flipped.pdf from transaction 9"), std::string::npos);
}

// A crash after the file but before its row is stored leaves a pending file:
// the next unlock names it when the row made it and removes it otherwise.
TEST_F(AttachmentApiTest, TheNextUnlockFinishesWhatACrashLeft) {
  const std::int64_t id = stored("kept.pdf", "kept receipt", "12");
  const fs::path dir = folder();
  std::string recorded;
  // Find the one file that belongs to `id`: hide each in turn.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const fs::path path = entry.path();
    // Skips pending and temporary files, and any ".hidden" name the loop itself has just made.
    if (!path.string().ends_with(".enc")) continue;
    fs::rename(path, path.string() + ".hidden");
    // The server answers 410 only when the file behind this row is gone, so that status identifies
    // the file hidden at this moment. It is renamed back before the next one is tried.
    const bool is_it = file(id).status == 410;
    fs::rename(path.string() + ".hidden", path);
    if (is_it) recorded = path.filename().string();
  }
  ASSERT_FALSE(recorded.empty());
  // Recreates the state after a crash between storing the row and giving the file its final name.
  fs::rename(dir / recorded, dir / (recorded + ".pending"));
  EXPECT_EQ(file(id).body, "kept receipt") << "a recorded pending file is read";
  // Shaped like a pending receipt, but no row names it, so the unlock has to remove it.
  const std::string orphan = std::string(32, 'a') + ".enc.pending";
  std::ofstream(dir / orphan) << "never recorded";
  std::ofstream(dir / "half.tmp") << "cut short";

  relock();
  EXPECT_TRUE(fs::exists(dir / recorded));
  EXPECT_FALSE(fs::exists(dir / (recorded + ".pending")));
  EXPECT_FALSE(fs::exists(dir / orphan));
  EXPECT_FALSE(fs::exists(dir / "half.tmp"));
  EXPECT_EQ(file(id).body, "kept receipt");
}

// The body of an upload arrives before the books are touched: a parallel
// request is answered while it is still being sent.
TEST_F(AttachmentApiTest, ASlowUploadKeepsNobodyWaiting) {
  RawConnection upload(app->port());
  const std::string boundary = "slowBoundary";
  const std::string part = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"entity_id\"\r\n\r\n31\r\n--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"slow.pdf\"\r\n\r\n";
  const std::string content(1'000'000, 's');
  const std::string tail = "\r\n--" + boundary + "--\r\n";
  // Content-Length covers the opening part, the content and the closing boundary, but not these
  // headers. The server therefore knows that more is to come after the first half.
  const std::string head = "POST /api/attachments HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + client->cookie() +
                           "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                           "\r\nContent-Length: " + std::to_string(part.size() + content.size() + tail.size()) +
                           "\r\nConnection: close\r\n\r\n";
  // Stops after 500,000 of the 1,000,000 content bytes, leaving the upload open while the next
  // request is made.
  const std::string first = head + part + content.substr(0, content.size() / 2);
  ASSERT_TRUE(upload.send_all(first));

  // Sent from the same thread that holds the other half of the upload, so if the server made this
  // request wait for the upload, neither could finish.
  const Reply parallel = client->post("/api/payees", {{"name", "Answered meanwhile"}});
  EXPECT_EQ(parallel.status, 200) << parallel.body;

  const std::string rest = content.substr(content.size() / 2) + tail;
  ASSERT_TRUE(upload.send_all(rest));
  const std::string answer = upload.receive_all();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 300);
  EXPECT_EQ(client->get("/api/attachments?ids=31").json(), Json({{"counts", {{"31", 1}}}}));
}

// An upload cut off halfway never reaches the books or the folder.
TEST_F(AttachmentApiTest, AnUploadCutOffHalfwayLeavesNothing) {
  const auto files_now = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder())) ++n;
    return n;
  };
  // Iterating over a folder that does not exist throws, so one receipt is stored before the first
  // count.
  stored("first.pdf", "so the folder exists", "40");
  const std::size_t before = files_now();
  {
    // The inner scope ends with the destructor closing the socket, when only about a thousand of
    // the promised 500,000 bytes have been sent.
    RawConnection cut(app->port());
    ASSERT_TRUE(cut.send_all("POST /api/attachments HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + client->cookie() +
                             "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 500000\r\n\r\n"
                             "--b\r\nContent-Disposition: form-data; name=\"entity_id\"\r\n\r\n41\r\n--b\r\n"
                             "Content-Disposition: form-data; name=\"file\"; filename=\"cut.pdf\"\r\n\r\n" +
                             std::string(1000, 'c')));
  }
  EXPECT_EQ(client->get("/api/attachments?ids=41").json(), Json({{"counts", Json::object()}}));
  EXPECT_EQ(files_now(), before);
}

// Receipts are under a key the books hold, not the password's: after a
// password change every file still opens.
TEST_F(AttachmentApiTest, APasswordChangeKeepsEveryReceiptReadable) {
  const std::int64_t id = stored("before-change.pdf", "filed before the change", "50");
  const std::string next = "a new receipts password";
  ASSERT_EQ(client->post("/api/change-password", {{"current", PASSWORD}, {"new", next}, {"confirm", next}}).status, 200);
  // Locking and unlocking with the new password shows the receipts can be opened from that
  // password alone. relock() does not fit here, as it uses PASSWORD.
  ASSERT_EQ(client->post("/lock").status, 302);
  ASSERT_EQ(client->post_form("/unlock/" + get_active_id(), {{"password", next}}).status, 302);
  EXPECT_EQ(file(id).body, "filed before the change");
  // Puts the shared company back on PASSWORD for whichever test runs next.
  ASSERT_EQ(client->post("/api/change-password", {{"current", next}, {"new", PASSWORD}, {"confirm", PASSWORD}}).status,
            200);
}

}  // namespace
}  // namespace quilby::test
