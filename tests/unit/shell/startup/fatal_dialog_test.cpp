/*
 * Checks the text side of the start-up failure dialog: how a message becomes an AppleScript
 * statement, and where a long message is cut. The tests compare returned strings, with no dialog
 * involved.
 */
#include "shell/startup/fatal_dialog.h"

#include <gtest/gtest.h>

namespace quilby {
namespace {

TEST(FatalDialog, OsascriptStatement) {
  const std::string tail = " with title \"Quilby could not start\" buttons {\"OK\"} default button \"OK\" with icon stop";
  struct Case {
    std::string text;
    std::string quoted;
  };
  // A newline closes one literal and opens the next, joined by return, so "a\n\nb\n" gives four
  // literals, two of them empty. Quotes and backslashes gain a backslash.
  const Case cases[] = {
      {"", "\"\""},
      {"Quilby failed", "\"Quilby failed\""},
      {"one\ntwo", "\"one\" & return & \"two\""},
      {"a\n\nb\n", "\"a\" & return & \"\" & return & \"b\" & return & \"\""},
      {"say \"hi\" C:\\dir", "\"say \\\"hi\\\" C:\\\\dir\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(osascript_statement(c.text), "display dialog " + c.quoted + tail) << "text: " << c.text;
  }
}

TEST(FatalDialog, TextIsCutTo1500Characters) {
  EXPECT_EQ(fatal_dialog_text(std::string(1500, 'a')), std::string(1500, 'a'));
  EXPECT_EQ(fatal_dialog_text(std::string(1501, 'a')), std::string(1500, 'a'));
  // Characters, not bytes: each "é" is two bytes and stays whole.
  std::string accents;
  // 1501 characters make 3002 bytes; the 1500 kept make 3000.
  for (int i = 0; i < 1501; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(fatal_dialog_text(accents), accents.substr(0, 3000));
}

}  // namespace
}  // namespace quilby
