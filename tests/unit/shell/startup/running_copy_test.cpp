/*
 * Checks how start-up recognises a copy of the program already serving on a port. A real HTTP
 * server on the loopback address runs in its own thread, and each case sets its answer before
 * asking instance_already_serving. A reply counts only with a good status, a limited size and the
 * expected JSON keys.
 */
#include "shell/startup/running_copy.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>


namespace quilby {
namespace {

// A loopback server whose /api/version answers whatever the test sets.
class VersionServer {
 public:
  VersionServer() {
    server_.Get("/api/version", [this](const httplib::Request&, httplib::Response& res) {
      // The handler runs on the server's threads while the test sets the answer from its own, so
      // both take the mutex.
      std::lock_guard guard(mutex_);
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts; the wait that follows makes sure the server runs
    // before a test connects or stops it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~VersionServer() {
    // Stopping makes the listen call return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  void answer(int status, std::string body) {
    std::lock_guard guard(mutex_);
    status_ = status;
    body_ = std::move(body);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  int port_ = 0;
};

TEST(RunningCopy, OnlyAnObjectWithAppAndSchemaIsQuilby) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool quilby;
  };
  // Pushes an otherwise valid answer over the limit, so size alone rules it out.
  const std::string padding(5000, 'x');
  const Case cases[] = {
      {"version answer", 200, R"({"app":"1.8.2","schema":14,"runtime":"C++20"})", true},
      {"without schema", 200, R"({"app":"1.8.2"})", false},
      {"without app", 200, R"({"schema":14})", false},
      {"an array", 200, R"(["app","schema"])", false},
      {"not JSON", 200, "<html>hello</html>", false},
      {"over 4,096 bytes", 200, R"({"app":"1.8.2","schema":14,"pad":")" + padding + R"("})", false},
      {"an error status", 500, R"({"app":"1.8.2","schema":14})", false},
  };
  VersionServer server;
  for (const auto& c : cases) {
    server.answer(c.status, c.body);
    auto reply = instance_already_serving(server.port());
    EXPECT_EQ(reply.has_value(), c.quilby) << c.what << ": " << c.body.substr(0, 80);
    // A wrongly accepted reply, such as the array, must not be indexed by name; the check above
    // has already reported it.
    if (reply && c.quilby) {
      EXPECT_EQ((*reply)["app"], "1.8.2") << c.what;
    }
  }
}

TEST(RunningCopy, NothingListeningIsNotQuilby) {
  int port = 0;
  {
    VersionServer gone;
    // The port was in use a moment ago and has no listener once the server is destroyed.
    port = gone.port();
  }
  EXPECT_FALSE(instance_already_serving(port).has_value());
  EXPECT_FALSE(instance_already_serving(0).has_value());
}

}  // namespace
}  // namespace quilby
