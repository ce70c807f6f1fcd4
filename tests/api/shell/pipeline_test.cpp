// The request pipeline through the real server: host and origin checks, the
// unlock gate, the body limit and the headers every answer carries.
#include <gtest/gtest.h>

#include "test_app.h"

namespace quilby::test {
namespace {

// One TestApp serves the whole suite. No test here gets a company created, so the books stay
// locked, and the expected 302 answers depend on that. A test that needs unlocked books belongs in
// another suite.
class PipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app = new TestApp(); }
  static void TearDownTestSuite() { delete app; }
  static TestApp* app;
};
TestApp* PipelineTest::app = nullptr;

// The trace puts the request and its status beside each failure. The frame header is only checked
// for presence, because its value differs by page: SAMEORIGIN for /help/, DENY for /api/version.
void expect_standard_headers(const Reply& reply, const std::string& what) {
  SCOPED_TRACE(what + " (status " + std::to_string(reply.status) + ")");
  EXPECT_EQ(reply.header("cache-control"), "no-store, no-cache, must-revalidate, max-age=0");
  EXPECT_EQ(reply.header("pragma"), "no-cache");
  EXPECT_EQ(reply.header("expires"), "0");
  EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(reply.header("referrer-policy"), "same-origin");
  EXPECT_NE(reply.header("content-security-policy").find("default-src 'self'"), std::string::npos);
  EXPECT_FALSE(reply.header("x-frame-options").empty());
}

TEST_F(PipelineTest, EveryKindOfAnswerCarriesTheStandardHeaders) {
  Client c = app->client();
  struct Case {
    std::string method, path;
    int status;
  } cases[] = {
      {"GET", "/api/version", 200},          {"GET", "/manifest.webmanifest", 200},
      {"GET", "/api/accounts", 302},         {"GET", "/", 302},
      {"GET", "/help/", 200},                {"GET", "/help/no-such-page", 404},
      {"GET", "/static/app/app.css", 200},   {"GET", "/static/../CMakeLists.txt", 404},
      {"POST", "/api/transactions", 302},
  };
  for (const auto& k : cases) {
    // Client::send ignores the body and content type for GET, so these two arguments only matter
    // for the POST row.
    Reply r = c.send(k.method, k.path, k.method == "GET" ? "" : "{}", "application/json");
    EXPECT_EQ(r.status, k.status) << k.method << " " << k.path;
    expect_standard_headers(r, k.method + " " + k.path);
  }
  // 33 MiB is one more than the 32 MiB limit. Only the headers are checked here; the 413 status
  // has its own test below.
  Reply oversized = c.send("POST", "/api/transactions", std::string(33 * 1024 * 1024, 'x'), "application/json");
  expect_standard_headers(oversized, "oversized body");
}

TEST_F(PipelineTest, HelpPagesMayBeFramedBySameOriginOnly) {
  Reply help = app->client().get("/help/");
  EXPECT_EQ(help.header("x-frame-options"), "SAMEORIGIN");
  // The closing semicolon and space make the match fail if another source followed 'self' in the
  // directive.
  EXPECT_NE(help.header("content-security-policy").find("frame-ancestors 'self'; "), std::string::npos);
  Reply other = app->client().get("/api/version");
  EXPECT_EQ(other.header("x-frame-options"), "DENY");
  EXPECT_NE(other.header("content-security-policy").find("frame-ancestors 'none'; "), std::string::npos);
}

TEST_F(PipelineTest, WritesFromForeignHostsOrOriginsAreRefused) {
  // The server's port is picked at start-up, so a Host value that matches it has to be built at
  // run time.
  const std::string own = "127.0.0.1:" + std::to_string(app->port());
  struct Case {
    std::string host, origin, referer;
    int status;
    std::string body;
  } cases[] = {
      {own, "", "", 302, ""},  // passes both checks, then the unlock gate
      {"localhost:1234", "", "", 302, ""},
      {"[::1]:80", "", "", 302, ""},
      {"evil.example", "", "", 403, "Invalid Host header."},
      {"127.0.0.1.evil.example", "", "", 403, "Invalid Host header."},
      {own, "http://evil.example", "", 403, "Cross-origin request blocked."},
      {own, "", "http://evil.example/page", 403, "Cross-origin request blocked."},
      {own, "http://localhost:9999", "", 302, ""},  // ports are not compared
      {own, "null", "http://evil.example/", 302, ""},
  };
  // A 302 means the request passed the host and origin checks and was then stopped by the unlock
  // gate; a 403 means one of the two checks refused it.
  for (const auto& k : cases) {
    std::map<std::string, std::string> headers = {{"Host", k.host}};
    // An empty cell leaves the header out altogether instead of sending it with an empty value.
    if (!k.origin.empty()) headers["Origin"] = k.origin;
    if (!k.referer.empty()) headers["Referer"] = k.referer;
    Reply r = app->client().send("POST", "/api/transactions", "{}", "application/json", headers);
    EXPECT_EQ(r.status, k.status) << "host " << k.host << " origin " << k.origin << " referer " << k.referer;
    // Only refusals name a body; for the 302 rows an empty cell means the body is not compared.
    if (!k.body.empty()) {
      EXPECT_EQ(r.body, k.body);
    }
  }
  // Reads are not restricted by host.
  Reply read = app->client().send("GET", "/api/version", "", "", {{"Host", "evil.example"}});
  EXPECT_EQ(read.status, 200);
}

TEST_F(PipelineTest, LockedBooksSendEveryPrivateRouteToTheCompanyPicker) {
  // The unknown path is listed because it must redirect as well: while the books are locked it
  // does not answer 404.
  for (const char* path : {"/", "/api/accounts", "/api/transactions", "/reports/trial-balance", "/no-such-page"}) {
    Reply r = app->client().get(path);
    EXPECT_EQ(r.status, 302) << path;
    EXPECT_EQ(r.header("location"), "/select") << path;
  }
}

TEST_F(PipelineTest, ABodyOver32MiBIsRefusedWithTheJsonMessage) {
  // A private route, the create page and an unknown path must all give the same 413. For the
  // private route this shows that the size refusal comes ahead of the unlock gate's 302.
  for (const char* path : {"/api/transactions", "/create", "/no-such-route"}) {
    Reply r = app->client().send("POST", path, std::string(33 * 1024 * 1024, 'x'), "application/json");
    EXPECT_EQ(r.status, 413) << path;
    EXPECT_EQ(r.json(), Json({{"error", "File or request too large (limit 32 MB)."}})) << path << ": " << r.body;
  }
}

TEST_F(PipelineTest, VersionAndManifestAnswerWithoutACompany) {
  // Each new client starts without a cookie, so these answers cannot depend on a session.
  Json version = app->client().get("/api/version").json();
  EXPECT_EQ(version["app"], "1.8.2");
  EXPECT_TRUE(version.contains("schema"));
  Reply manifest = app->client().get("/manifest.webmanifest");
  EXPECT_EQ(manifest.header("content-type"), "application/manifest+json");
  EXPECT_EQ(manifest.json()["theme_color"], "#166534");
  EXPECT_EQ(manifest.json()["icons"].size(), 3u);
}

}  // namespace
}  // namespace quilby::test
