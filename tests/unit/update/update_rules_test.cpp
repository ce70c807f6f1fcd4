/*
 * Pins down three rules of the update check: which version counts as newer, which addresses may be
 * asked, and how long a stored result stays fresh. Each rule is a table of inputs and expected
 * answers, with no network access. Only the freshness test depends on the clock, and it builds its
 * times relative to now with minutes_ago.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "update/manifest_fetch.h"
#include "update/update_check.h"
#include "update/versions.h"

namespace quilby {
namespace {

TEST(UpdateRules, VersionsCompareByTheirFirstThreeNumbers) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  for (const Case& c : {Case{"1.9.0", "1.8.2", true}, Case{"1.6.10", "1.6.9", true}, Case{"1.6", "1.6.0", false},
                        Case{"1.6.0", "1.6", false}, Case{"v2.0.0-beta", "1.99.99", true}, Case{"release", "0.0.1", false},
                        Case{"1.8.2", "1.8.2", false}, Case{"1.8.1.9", "1.8.2", false}}) {
    EXPECT_EQ(is_newer(c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
  }
  EXPECT_EQ(version_triple("no digits"), (VersionTriple{0, 0, 0}));
  EXPECT_EQ(major_of("12.3"), 12);
}

TEST(UpdateRules, OnlyHttpsOrPlainHttpToThisComputerIsAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // Scheme and host ignore case, but the host has to match as a whole. A name that merely begins
  // with the loopback address is another host, and localhost before an @ is a user name, not the
  // host.
  for (const Case& c : {Case{"https://quilby.app/x.json", true}, Case{"HTTPS://Quilby.app/x.json", true},
                        Case{"http://127.0.0.1:8080/x.json", true}, Case{"http://localhost/x.json", true},
                        Case{"http://[::1]:9/x.json", true}, Case{"HTTP://LOCALHOST/x", true},
                        Case{"http://example.com/x.json", false}, Case{"http://127.0.0.1.example.com/x", false},
                        Case{"http://localhost@evil.example/x", false}, Case{"ftp://127.0.0.1/x", false},
                        Case{"file:///etc/passwd", false}, Case{"", false}}) {
    EXPECT_EQ(update_url_is_allowed(c.url), c.allowed) << c.url;
  }
}

// Uses UTC because the default format ends in Z; local time would shift the age by the zone
// offset.
std::string minutes_ago(int minutes, const char* format = "%Y-%m-%dT%H:%M:%SZ") {
  const std::time_t when = std::time(nullptr) - minutes * 60;
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[40];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

TEST(UpdateRules, AnAnswerKeepsADayAndAFailureHalfAnHour) {
  struct Case {
    Json state;
    bool fresh;
  };
  // A missing or null last_error marks an answer, still fresh after 23 hours but not after 25. An
  // error text marks a failure, fresh after 20 minutes but not after 31. A time that cannot be
  // read counts as not fresh.
  const Case cases[] = {
      {Json::object(), false},
      {{{"last_check", "yesterday"}}, false},
      {{{"last_check", minutes_ago(60)}, {"last_error", nullptr}}, true},
      {{{"last_check", minutes_ago(23 * 60)}}, true},
      {{{"last_check", minutes_ago(25 * 60)}}, false},
      {{{"last_check", minutes_ago(20)}, {"last_error", "unreachable"}}, true},
      {{{"last_check", minutes_ago(31)}, {"last_error", "unreadable"}}, false},
      {{{"last_check", minutes_ago(60, "%Y-%m-%dT%H:%M:%S")}}, true},  // no zone: UTC
  };
  for (const Case& c : cases) EXPECT_EQ(update_cache_is_fresh(c.state), c.fresh) << c.state.dump();
}

}  // namespace
}  // namespace quilby
