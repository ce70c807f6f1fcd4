// The help site and static files: page resolution and paths that try to
// leave their folder.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/help_site.h"
#include "test_app.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// Builds a small site in a temporary folder, with secret.txt beside it rather than in it. Each
// file has its own text, so a body shows which file was served.
class HelpSiteTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test may delete pages or add links without affecting the next.
  void SetUp() override {
    root = make_temp_dir("quilby-help");
    help = root / "help";
    write(help / "index.html", "start");
    write(help / "404.html", "missing");
    write(help / "reference" / "security.html", "security");
    write(help / "ar" / "index.html", "receivables");
    write(help / "style.css", "body{}");
    write(root / "secret.txt", "secret");
  }
  void TearDown() override { fs::remove_all(root); }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  fs::path root, help;
};

TEST_F(HelpSiteTest, ResolvesPagesFoldersAndMissingFiles) {
  // A page is found with or without ".html" and a folder with or without its slash. secret.txt
  // really exists where the ".." paths lead, so their 404 is a refusal and not just a missing
  // file.
  struct Case {
    std::string path;
    int status;
    std::string body, type;
  } cases[] = {
      {"", 200, "start", "text/html"},
      {"reference/security", 200, "security", "text/html"},
      {"reference/security.html", 200, "security", "text/html"},
      {"ar/", 200, "receivables", "text/html"},
      {"ar", 200, "receivables", "text/html"},
      {"style.css", 200, "body{}", "text/css"},
      {"nothing-here", 404, "missing", "text/html"},
      {"../secret.txt", 404, "missing", "text/html"},
      {"ar/../../secret.txt", 404, "missing", "text/html"},
      {"/etc/passwd", 404, "missing", "text/html"},
  };
  for (const auto& k : cases) {
    Answer a = serve_help(help, k.path);
    EXPECT_EQ(a.status, k.status) << k.path;
    EXPECT_EQ(a.body, k.body) << k.path;
    EXPECT_EQ(a.content_type, k.type) << k.path;
  }
}

TEST_F(HelpSiteTest, ALinkOutOfTheFolderIsNotFollowed) {
  // The requested name holds no ".." and lies inside the folder; only the link's target shows that
  // it leads out.
  fs::create_symlink(root / "secret.txt", help / "leak.html");
  EXPECT_EQ(serve_help(help, "leak.html").status, 404);
}

TEST_F(HelpSiteTest, AMissingSiteSaysSo) {
  fs::remove(help / "index.html");
  Answer a = serve_help(help, "");
  EXPECT_EQ(a.status, 404);
  // 404.html is still there, yet the answer is this message and not "missing".
  EXPECT_NE(a.body.find("Help is not installed"), std::string::npos);
  // The first candidate does not exist, so the second is taken, even though its index page has
  // just been removed.
  EXPECT_EQ(choose_help_dir({root / "nowhere", help}), help);
}

TEST(ServedFolders, TraversalOverHttpStaysInside) {
  TestApp app;
  Client c = app.client();
  // "%2e" stands for a dot and "%2f" for a slash, so the paths are tried both plain and encoded.
  for (const char* path : {"/static/../CMakeLists.txt", "/static/%2e%2e/templates/index.html", "/static/..%2f..%2fetc/passwd",
                           "/help/../templates/index.html", "/help/%2e%2e/%2e%2e/etc/passwd"}) {
    Reply r = c.get(path);
    EXPECT_EQ(r.status, 404) << path << ": " << r.body.substr(0, 80);
  }
  // Shows that the help route does serve pages here, so the 404 answers above are not simply an
  // absent site.
  EXPECT_EQ(c.get("/help/").status, 200);
}

}  // namespace
}  // namespace quilby::test
