/*
 * Renders templates from a scratch share folder and from the shipped one, checking partials, HTML
 * escaping and the head that the stand-alone pages share.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/pages.h"
#include "startup/temp_dir.h"

namespace quilby {
namespace {

// Puts the shipped share folder back whatever the test did.
class ShareDir {
 public:
  // saved_ is initialised before the body runs, so it captures the folder in use before the
  // switch.
  explicit ShareDir(const std::filesystem::path& dir) : saved_(share_dir()) { set_share_dir(dir); }
  ~ShareDir() { set_share_dir(saved_); }
  ShareDir(const ShareDir&) = delete;
  ShareDir& operator=(const ShareDir&) = delete;

 private:
  std::filesystem::path saved_;
};

TEST(Pages, PartialsAreTheUnderscoreTemplatesRenderedInThePageContext) {
  testing::TempDir share;
  share.write("templates/_greeting.html", "[{{who}}]");
  share.write("templates/page.html", "a{{> greeting}}b{{> missing}}c");
  // Declared after share and so destroyed before it: the setting stops pointing at the scratch
  // folder first.
  ShareDir using_it(share.path());
  // The partial sees the page's values and escapes them; an unknown partial renders as nothing.
  EXPECT_EQ(render_template("page.html", Json{{"who", "<Ann>"}}), "a[&lt;Ann&gt;]bc");
  // Read as a path this leads to the existing page.html, yet the name itself must be rejected.
  EXPECT_THROW(render_template("_greeting.html/../page.html", Json::object()), std::invalid_argument);
}

TEST(Pages, EveryPageOutsideTheApplicationHasTheSharedHead) {
  ShareDir shipped(std::getenv("QUILBY_TEST_SHARE"));
  for (const char* page : {"select.html", "unlock.html", "create.html"}) {
    const std::string html = render_template(page, Json{{"name", "Elm Street"}, {"crypto_ok", true}});
    EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"/static/app/gate.css\">"), std::string::npos)
        << page << ":\n" << html;
    EXPECT_NE(html.find("<meta name=\"viewport\""), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace quilby
