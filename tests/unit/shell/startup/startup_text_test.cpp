/*
 * Fixes the wording a user sees at start-up: the console banner, the opening log lines and the
 * message for a port that cannot be used. The functions get their facts as arguments, so the
 * expected text is the same on any machine.
 */
#include "shell/startup/startup_text.h"

#include <gtest/gtest.h>

namespace quilby {
namespace {

TEST(StartupText, BannerForAConsoleInMemory) {
  EXPECT_EQ(banner_text("1.8.2", 5968, true, true, true),
            "\n"
            "  Encryption: ON  (in-memory mode - no plaintext database on disk)\n"
            "\n"
            "  ========================================\n"
            "       Quilby  v1.8.2\n"
            "  ========================================\n"
            "  Open your browser and go to:\n"
            "    http://localhost:5968\n"
            "\n"
            "  Press Ctrl+C to quit.\n"
            "  ========================================\n"
            "\n");
}

TEST(StartupText, BannerVariants) {
  struct Case {
    const char* what;
    bool in_memory, crypto, console;
    const char* starts;
    int notice_lines;
    const char* quit;
  };
  // The second case asks for in-memory mode without encryption, and the warning takes the place of
  // the mode notice. Without a console the banner points to the sidebar instead of Ctrl+C.
  const Case cases[] = {
      {"file mode", false, true, true, "\n  Encryption: ON  (file mode - ", 2, "  Press Ctrl+C to quit.\n"},
      {"no cipher", true, false, false, "\n  WARNING: Encryption is NOT available", 3,
       "  Use Close Quilby in the sidebar to quit.\n"},
  };
  for (const auto& c : cases) {
    const auto text = banner_text("1.8.2", 5967, c.in_memory, c.crypto, c.console);
    EXPECT_TRUE(text.starts_with(c.starts)) << c.what << ":\n" << text;
    const auto notice_end = text.find("\n\n  ====");
    // The count below uses this position, so the test must stop here if the blank line and rule
    // were not found.
    ASSERT_NE(notice_end, std::string::npos) << c.what << ":\n" << text;
    // Skips the banner's leading newline and includes the one at notice_end, so each notice line
    // counts once. The one-line notice in the test above would give 1.
    EXPECT_EQ(std::count(text.begin() + 1, text.begin() + static_cast<long>(notice_end) + 1, '\n'), c.notice_lines)
        << c.what << ":\n" << text;
    EXPECT_NE(text.find(c.quit), std::string::npos) << c.what << ":\n" << text;
  }
}

TEST(StartupText, LogLines) {
  // The values are matched to fields by position, so reordering the struct changes what they mean.
  // The last one is the browser, absent at first.
  StartupFacts facts{"1.8.2", "Linux", "C++20, 12.2.0", "/data", "/data/quilby.log", 5967, true, true, true,
                     std::nullopt};
  const std::vector<std::string> expected = {
      std::string(64, '='),
      "Quilby v1.8.2 starting | platform=Linux | runtime=C++20, 12.2.0",
      "BASE_DIR = /data",
      "Log file = /data/quilby.log (rotating, 1MB x 5)",
      "Port = 5967 | in-memory mode available = true | crypto = true",
      "Own window = true (browser found: none \xE2\x80\x94 will use a tab)",
  };
  EXPECT_EQ(startup_log_lines(facts), expected);
  facts.browser = "/usr/bin/chromium";
  // With the own window turned off, a browser that was found is still listed, and the remark about
  // a tab goes.
  facts.app_window = false;
  EXPECT_EQ(startup_log_lines(facts).back(), "Own window = false (browser found: /usr/bin/chromium)");
}

TEST(StartupText, PortFailureMessage) {
  // The folder argument tells the user where config.txt is; the port=5002 line is a fixed sample,
  // unrelated to the port that failed.
  EXPECT_EQ(port_failure_message(6000, "Address already in use", "/data"),
            "Quilby could not start on port 6000.\n\nAddress already in use\n\nQuilby may already be running "
            "\xE2\x80\x94 check the system tray or Task Manager. You can change the port by putting a line like\n"
            "    port=5002\nin config.txt in:\n/data\n\nDetails are in quilby.log.");
}

}  // namespace
}  // namespace quilby
