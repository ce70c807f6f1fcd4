// Requests a careless script or a hostile local program would send, through
// the real server: bodies built to exhaust the parser, amounts built to wrap
// the totals, framing two readers could understand differently, and
// connections that stall or stay.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "open_company_suite.h"
#include "shell/body_json.h"
#include "shell/db_lock.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// A raw loopback connection, for requests no well-behaved client sends.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // A bound on every wait, so a server that never answers fails the test instead of hanging it.
    timeval limit{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connection is only remembered here; send then returns false and the test reports
    // it.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  // The object closes its descriptor when destroyed, so a copy would close the same one twice.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // The server has ended the connection (without waiting for it to).
  bool closed_now() {
    char byte = 0;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
  }

  // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE that
  // would end the test program. A partial send counts as a failure.
  bool send(const std::string& text) {
    return connected_ && ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // The status of the next answer (its body read and dropped), 0 when none came.
  int read_answer() {
    while (buffer_.find("\r\n\r\n") == std::string::npos) {
      if (!fill()) return 0;
    }
    // The 4 covers the blank line's own bytes. For "HTTP/1.1 204 No Content" followed by that
    // line, the marker is found at 23 and the head is 27 bytes long.
    const std::size_t head_end = buffer_.find("\r\n\r\n") + 4;
    const std::string head = buffer_.substr(0, head_end);
    std::size_t length = 0;
    // The name with its colon and space is 16 characters, so the number starts there. Without the
    // header the length stays 0, as with a 204.
    if (auto at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
    while (buffer_.size() < head_end + length) {
      if (!fill()) return 0;
    }
    // Removes just this answer, so bytes of a following one stay for the next call.
    buffer_.erase(0, head_end + length);
    // The status is the three digits after the nine characters of "HTTP/1.1 ".
    return head.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head.substr(9, 3)) : 0;
  }

 private:
  // Adds up to 4,096 bytes to the buffer. False covers a closed connection, an error and the
  // receive timeout alike.
  bool fill() {
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

// nested(2) gives "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class HostileRequestsTest : public OpenCompanySuite<HostileRequestsTest> {
 protected:
  static void SetUpTestSuite() { open_company("Hostile Requests", "password-hostile"); }

  // An unknown code records a failure and returns 0, because ASSERT cannot be used in a function
  // that returns a value.
  static std::int64_t account_id(const std::string& code) {
    for (const Json& account : client->get("/api/accounts").json()) {
      if (account["code"] == code) return account["id"].get<std::int64_t>();
    }
    ADD_FAILURE() << "no account " << code;
    return 0;
  }
  // The amount is Json so that it can be sent as text or as a number. The same value goes on both
  // sides, so the entry balances and only its size can be at fault.
  static Json entry(const Json& amount) {
    return {{"date", "2026-01-15"},
            {"description", "Large"},
            {"lines", Json::array({{{"account_id", account_id("1000")}, {"debit", amount}},
                                   {{"account_id", account_id("4000")}, {"credit", amount}}})}};
  }
};

TEST_F(HostileRequestsTest, BodiesNestedTooDeeplyAreRefusedOnEveryRoute) {
  // A member after the deep one, as the crashing bodies had.
  const std::string body = R"({"date": )" + nested(90'000) + R"(, "description": "x"})";
  const std::pair<std::string, std::string> routes[] = {
      {"POST", "/api/transactions"}, {"PUT", "/api/company/profile"}, {"POST", "/api/switch-company"},
      {"POST", "/api/dashboard/account"}, {"POST", "/api/closing"}};
  for (const auto& [method, path] : routes) {
    const Reply reply = client->send(method, path, body, "application/json");
    EXPECT_EQ(reply.status, 400) << method << " " << path;
    EXPECT_EQ(reply.json().value("error", ""), TOO_DEEP_MESSAGE) << method << " " << path;
  }
  EXPECT_EQ(client->get("/api/version").status, 200) << "the server is still there";
}

TEST_F(HostileRequestsTest, BodiesAreReadBeforeTheDatabaseLockIsWaitedFor) {
  // This thread keeps the lock while it waits for the answer. A server that took the lock before
  // reading the body would wait for this thread in turn, and neither would go on.
  std::lock_guard held(DB_LOCK());
  std::string wide = "{";
  // A thousand nested members make the body wide as well as deep. Each ends in a comma, so one
  // more member, a level deeper, follows the loop to close the object properly.
  for (int i = 0; i < 1000; ++i) wide += "\"k" + std::to_string(i) + "\":" + nested(MAX_JSON_DEPTH) + ",";
  wide += "\"last\":" + nested(MAX_JSON_DEPTH + 1) + "}";
  const Reply reply = client->send("POST", "/api/transactions", wide, "application/json");
  EXPECT_EQ(reply.status, 400) << "refused while another request holds the lock";
  EXPECT_EQ(reply.json().value("error", ""), TOO_DEEP_MESSAGE);
}

TEST_F(HostileRequestsTest, AmountsBeyondTheLimitAreRefusedAndTheLargestKeepEveryTotalExact) {
  // In cents this amount is 9,223,372,036,854,775,807, the largest signed 64-bit integer, so
  // adding one more cent to it would overflow.
  const std::string refused = "Amounts are limited to 999,999,999,999.99 (got '92233720368547758.07').";
  const Reply reply = client->post("/api/transactions", entry("92233720368547758.07"));
  EXPECT_EQ(reply.status, 400) << reply.body;
  EXPECT_EQ(reply.json().value("error", ""), refused);
  // The limit has to hold for a JSON number as well as for text.
  const Reply too_large_number = client->post("/api/transactions", entry(1e15));
  EXPECT_EQ(too_large_number.status, 400) << too_large_number.body;

  // Two of the largest accepted amounts add up to 1,999,999,999,999.98. The totals below count
  // these two entries alone, so no other test in this suite may post income or bank entries to the
  // shared company.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(client->post("/api/transactions", entry("999999999999.99")).status, 200);
  const double twice = 1999999999999.98;
  const std::string bank = std::to_string(account_id("1000"));
  struct Read {
    std::string path;
    std::string member;
  };
  const Read reads[] = {
      {"/api/dashboard", "ytd_income"},
      {"/api/reports/profit-loss?start=2026-01-01&end=2026-12-31", "total_income"},
      {"/api/reports/balance-sheet?date=2026-12-31", "total_assets"},
      {"/api/reports/account-detail?account_id=" + bank + "&start=2026-01-01&end=2026-12-31", "total"},
  };
  for (const Read& read : reads) {
    const Reply reply = client->get(read.path);
    ASSERT_EQ(reply.status, 200) << read.path << ": " << reply.body;
    // The entries are dated January 2026, so a year-to-date figure read in a different year is
    // rightly zero and is not compared.
    if (read.path == "/api/dashboard" && reply.json()["ytd_income"] == 0.0) continue;  // another year
    // EXPECT_DOUBLE_EQ allows four steps of rounding. At this size a step is about 0.00024, so the
    // tolerance stays below a tenth of a cent and a total off by one cent still fails.
    EXPECT_DOUBLE_EQ(reply.json()[read.member].get<double>(), twice) << read.path;
  }
  const Reply journal = client->get("/api/transactions?limit=5");
  ASSERT_EQ(journal.status, 200) << journal.body;
  // Both entries have the same amount, so it does not matter which of them is listed first.
  EXPECT_DOUBLE_EQ(journal.json()[0]["total_amount"].get<double>(), 999999999999.99);
}

TEST_F(HostileRequestsTest, ADashboardAccountThatIsNoNumberShowsTheFirstBankAccount) {
  const Reply plain = client->get("/api/dashboard");
  const Reply odd = client->get("/api/dashboard?account_id=abc");
  ASSERT_EQ(odd.status, 200) << odd.body;
  EXPECT_EQ(odd.json()["recent_account_id"], plain.json()["recent_account_id"]);
  // Without this, two null ids would count as equal and the test would pass with no account shown.
  EXPECT_FALSE(odd.json()["recent_account_id"].is_null());
}

TEST_F(HostileRequestsTest, FramingThatCouldBeReadTwoWaysIsRefused) {
  // Ends without the blank line, so that each case can add its own headers and then close the
  // head.
  const std::string start = "POST /api/closing HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // In the last case a reader that trusts 2 takes "{}" as the body, while one that trusts 0 would
  // take it for the start of another request.
  const std::pair<std::string, int> cases[] = {
      {start + "\r\n", 204},  // no length and not chunked: an empty body
      {start + "Host: example.com\r\n\r\n", 400},
      {start + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
      {start + "Content-Length: -1\r\n\r\n", 400},
      {start + "Content-Length: 2\r\nContent-Length: 0\r\n\r\n{}", 400},
  };
  for (const auto& [request, status] : cases) {
    // A new connection for each case, since the requests ask for it to be closed after the answer.
    RawConnection connection(app->port());
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(connection.read_answer(), status) << request;
  }
}

// The head alone decides: the server answers before a byte of the body is sent.
TEST_F(HostileRequestsTest, ALargeBodyFromAForeignOriginOrWithoutASessionIsRefusedUnread) {
  const std::string session = "Cookie: " + client->cookie() + "\r\n";
  const std::pair<std::string, int> cases[] = {
      {session + "Origin: http://attacker.example\r\n", 403},
      {"Host: attacker.example\r\n" + session, 403},
      {"", 302},  // no session
      {session + "Transfer-Encoding: chunked\r\nOrigin: http://attacker.example\r\n", 403},
  };
  for (const auto& [headers, status] : cases) {
    RawConnection connection(app->port());
    const bool chunked = headers.find("chunked") != std::string::npos;
    const bool own_host = headers.find("Host:") == std::string::npos;
    ASSERT_TRUE(connection.send("POST /api/transactions HTTP/1.1\r\n" +
                                std::string(own_host ? "Host: 127.0.0.1\r\n" : "") + headers +
                                "Content-Type: application/json\r\n" +
                                (chunked ? "" : "Content-Length: 33554432\r\n") + "\r\n"));
    EXPECT_EQ(connection.read_answer(), status) << headers;
    EXPECT_EQ(connection.read_answer(), 0) << "the connection stays open for the unread body: " << headers;
  }
}

TEST_F(HostileRequestsTest, AKeptAliveConnectionCarriesManyRequests) {
  RawConnection connection(app->port());
  // read_answer removes exactly one answer from the buffer, so each status belongs to the request
  // just sent.
  for (int n = 1; n <= 12; ++n) {
    ASSERT_TRUE(connection.send("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << "request " << n;
    ASSERT_EQ(connection.read_answer(), 204) << "request " << n;
  }
}

TEST_F(HostileRequestsTest, PipelinedRequestsAreAnsweredInOrder) {
  RawConnection connection(app->port());
  const std::string ping = "GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string missing = "GET /api/no-such-route HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_TRUE(connection.send(ping + missing + ping));
  for (const int status : {204, 302, 204}) EXPECT_EQ(connection.read_answer(), status);
}

// More trickling connections than the server has workers.
TEST_F(HostileRequestsTest, ConnectionsThatTrickleTheirHeadersLeaveTheServerServing) {
  constexpr int SLOW = 80;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < SLOW; ++i) {
    slow.push_back(std::make_unique<RawConnection>(app->port()));
    slow.back()->send("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
  }
  std::atomic<bool> answered{false};
  // One header byte a second on each, for at most a minute: never a whole request.
  std::thread trickle([&] {
    for (int second = 0; second < 60 && !answered; ++second) {
      for (auto& connection : slow) connection->send("a");
      for (int tick = 0; tick < 10 && !answered; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  RawConnection browser(app->port());
  ASSERT_TRUE(browser.send("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const int status = browser.read_answer();
  answered = true;
  trickle.join();
  EXPECT_EQ(status, 204) << "the browser's request waited behind the slow connections";
}

TEST_F(HostileRequestsTest, AHeadStillUnfinishedAtItsDeadlineEndsTheConnection) {
  RawConnection slow(app->port());
  ASSERT_TRUE(slow.send("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
  // A byte a second, each within the read time-out, for three times the deadline at most.
  bool cut = false;
  for (int second = 0; second < 30 && !cut; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cut = !slow.send("a") || slow.closed_now();
  }
  EXPECT_TRUE(cut) << "a head trickled for 30 s was still being read";
}

}  // namespace
}  // namespace quilby::test
