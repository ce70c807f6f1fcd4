/*
 * Runs the company routes and three probe routes on a server thread inside the test process, and
 * reaches them over real HTTP on 127.0.0.1. CompanyApp sets the directories and the session key,
 * registers routes and hooks, then binds and serves; its destructor undoes this in reverse, ending
 * with the data directory. Client carries one session cookie from each reply into its next
 * request. Probe rows can be read back in two ways: through get_db, as the running process sees
 * them, or by decrypting the container on disk, which shows only what was persisted.
 */
#include "company_app.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "base/refusal.h"
#include "shell/base_dir.h"
#include "shell/pages.h"
#include "shell/session_cookie.h"
#include "vault/container.h"
#include "vault/get_db.h"
#include "vault/key_derivation.h"
#include "vault/lock.h"
#include "vault/sqlite_image.h"
#include "vault/vault_setup.h"

namespace quilby::test {

namespace fs = std::filesystem;

// Nothing here sets it back to false, so a test that waits on it a second time in one process must
// clear it first.
std::atomic<bool> CompanyApp::probe_entered{false};

namespace {

// Both names and values are encoded, so an '&' or '=' inside a password cannot split a field.
// Fields come out in the map's key order: {b: "2", a: "1"} gives "a=1&b=2", and an empty map gives
// an empty string.
std::string form_encode(const std::map<std::string, std::string>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += httplib::detail::encode_query_param(key) + "=" + httplib::detail::encode_query_param(value);
  }
  return out;
}

void create_probe_table(SQLite::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS probe_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL)");
}

std::vector<std::string> read_rows(SQLite::Database& db) {
  std::vector<std::string> rows;
  // Books that never had a probe row lack the table; that reads as no rows, not as an error.
  if (!db.tableExists("probe_rows")) return rows;
  SQLite::Statement select(db, "SELECT text FROM probe_rows ORDER BY id");
  while (select.executeStep()) rows.push_back(select.getColumn(0).getString());
  return rows;
}

Answer add_probe_row(Request& request) {
  const Json body = request.json();
  // Checked before get_db is entered, so a malformed body writes nothing.
  if (!body.contains("text") || !body["text"].is_string()) throw bad_request("text must be a string.");
  const std::int64_t id = get_db([&](SQLite::Database& db) {
    create_probe_table(db);
    SQLite::Statement insert(db, "INSERT INTO probe_rows (text) VALUES (?)");
    insert.bind(1, body["text"].get<std::string>());
    insert.exec();
    return db.getLastInsertRowid();
  });
  // By now get_db has returned and the row is written, so undoing it is left to whatever handles
  // the whole request.
  if (body.value("then_refuse", false)) throw bad_request("Refused after writing.");
  return Answer::success({{"id", id}});
}

Answer list_probe_rows(Request&) {
  return Answer::json({{"rows", get_db([](SQLite::Database& db) { return read_rows(db); })}});
}

Answer list_after_signal(Request& request) {
  // Raised before get_db is called, so a test can tell that the request has arrived even while
  // get_db still keeps it waiting.
  CompanyApp::probe_entered = true;
  return list_probe_rows(request);
}

void register_probe_routes(Router& r) {
  r.post("/api/probe/rows",         "probe_add",    add_probe_row);
  r.get ("/api/probe/rows",         "probe_list",   list_probe_rows);
  r.get ("/api/probe/after-signal", "probe_signal", list_after_signal);
}

}  // namespace

Reply Client::keep_cookie(Reply reply, const std::string& set_cookie) {
  // The '=' belongs to the compared prefix, so a cookie whose name merely starts the same way is
  // not taken. Other cookies leave the stored one alone.
  if (set_cookie.rfind(std::string(SESSION_COOKIE) + "=", 0) == 0) {
    // "Max-Age=0" is the server deleting the cookie. Otherwise only the part before the first ';'
    // is kept: "n=abc; Path=/" becomes "n=abc", ready to be sent back as it is.
    cookie_ = set_cookie.find("Max-Age=0") != std::string::npos ? "" : set_cookie.substr(0, set_cookie.find(';'));
  }
  return reply;
}

Reply Client::post_raw(const std::string& path, const std::string& body, const std::string& content_type) {
  httplib::Client http("127.0.0.1", port_);
  http.set_read_timeout(120, 0);
  httplib::Headers headers;
  if (!cookie_.empty()) headers.emplace("Cookie", cookie_);
  auto result = http.Post(path, headers, body, content_type);
  // Only a failed exchange throws, a timeout included; an HTTP error status comes back as an
  // ordinary Reply.
  if (!result) throw std::runtime_error("POST " + path + " failed");
  return keep_cookie({result->status, result->body, result->get_header_value("Location")},
                     result->get_header_value("Set-Cookie"));
}

Reply Client::get(const std::string& path) {
  httplib::Client http("127.0.0.1", port_);
  http.set_read_timeout(120, 0);
  httplib::Headers headers;
  if (!cookie_.empty()) headers.emplace("Cookie", cookie_);
  auto result = http.Get(path, headers);
  if (!result) throw std::runtime_error("GET " + path + " failed");
  return keep_cookie({result->status, result->body, result->get_header_value("Location")},
                     result->get_header_value("Set-Cookie"));
}

Reply Client::post(const std::string& path, const Json& body) { return post_raw(path, body.dump(), "application/json"); }

Reply Client::post_form(const std::string& path, const std::map<std::string, std::string>& fields) {
  return post_raw(path, form_encode(fields), "application/x-www-form-urlencoded");
}

fs::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in the string's own buffer, so afterwards `pattern` is the name of
  // the created directory.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::vector<std::string> probe_rows_in_container(const fs::path& db_path, const std::string& password) {
  const std::optional<Salt> salt = read_salt_from_enc(db_path);
  if (!salt) throw std::runtime_error("no container at " + db_path.string());
  return probe_rows_in_container(db_path, derive_key(password, *salt));
}

std::vector<std::string> probe_rows_in_container(const fs::path& db_path, const Key& key) {
  std::ifstream in(enc_path(db_path), std::ios::binary);
  const Bytes blob(std::istreambuf_iterator<char>(in), {});
  const std::optional<Bytes> image = decrypt_bytes(blob, key);
  if (!image) throw std::runtime_error("the container does not decrypt");
  // Opened in memory, so looking into the container leaves no plaintext file in the data directory
  // under test.
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  deserialize_into(db, *image);
  return read_rows(db);
}

std::vector<std::string> probe_rows() {
  return get_db([](SQLite::Database& db) { return read_rows(db); });
}

void insert_probe_row(const std::string& text) {
  get_db([&](SQLite::Database& db) {
    create_probe_table(db);
    SQLite::Statement insert(db, "INSERT INTO probe_rows (text) VALUES (?)");
    insert.bind(1, text);
    insert.exec();
  });
}

CompanyApp::CompanyApp() : data_dir_(make_temp_dir("quilby-companies")) {
  const char* share = std::getenv("QUILBY_TEST_SHARE");
  set_share_dir(share ? fs::path(share) : fs::path("share"));
  set_base_dir(data_dir_);
  init_session_key();
  register_vault_routes(router_);
  register_probe_routes(router_);
  install_vault_hooks();
  server_ = std::make_unique<Server>(router_);
  std::string error;
  // Port 0 lets the system choose a free port; client() asks the server which one it got.
  if (!server_->bind(0, error)) throw std::runtime_error("cannot bind: " + error);
  // The constructor then waits until the server reports that it is running, so a client can be
  // used as soon as the object exists.
  serving_ = std::thread([this] { server_->serve(); });
  while (!server_->running()) std::this_thread::yield();
}

CompanyApp::~CompanyApp() {
  server_->stop();
  // Joined before the books are locked and their directory removed, so the serving thread is
  // finished with both.
  if (serving_.joinable()) serving_.join();
  lock_all();
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
}

Reply CompanyApp::create(Client& client, const std::string& name, const std::string& password) {
  return client.post_form("/create", {{"name", name}, {"password", password}, {"confirm", password}});
}

ProbeWrite::ProbeWrite(std::int64_t generation) {
  request.method = "POST";
  request.endpoint = "probe_add";
  context.request = &request;
  context.may_write = true;
  // The first get_db under this context compares `generation` with the current unlock, so a test
  // can pass another value to act as a stale session.
  context.session.bind("books", generation);
}

}  // namespace quilby::test
