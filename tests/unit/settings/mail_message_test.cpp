/*
 * Compares the parts of an outgoing mail with their exact text: header values, mailboxes, the
 * two-part body and the list of recipients. Time and unique id are passed in, so the assembled
 * message is the same on each run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/email_sender.h"
#include "base/refusal.h"
#include "settings/mail_message.h"

namespace quilby {
namespace {

TEST(MailMessage, HeadersArePlainOrEncodedWords) {
  // In the last case 44 letters and a two-byte "é" make 46 bytes, one too many, so the "é" moves
  // whole into a second word on a folded line that starts with a space.
  const std::pair<std::string, std::string> cases[] = {
      {"Invoice 12 from Acme", "Invoice 12 from Acme"},
      {"Zoë", "=?UTF-8?B?Wm/Dqw==?="},
      {"Line\r\nBcc: evil@example.com", "=?UTF-8?B?TGluZQ0KQmNjOiBldmlsQGV4YW1wbGUuY29t?="},  // no header of its own
      // 45 bytes a word, never cutting the two bytes of "é" apart
      {std::string(44, 'a') + "é",
       "=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWE=?=\r\n =?UTF-8?B?w6k=?="},
  };
  for (const auto& [value, header] : cases) EXPECT_EQ(header_text(value), header) << value;
}

TEST(MailMessage, Mailboxes) {
  EXPECT_EQ(mailbox("", "a@b.example"), "a@b.example");
  EXPECT_EQ(mailbox("Acme \"Lets\" \\ Co", "a@b.example"), "\"Acme \\\"Lets\\\" \\\\ Co\" <a@b.example>");
  EXPECT_EQ(mailbox("Zoë", "a@b.example"), "=?UTF-8?B?Wm/Dqw==?= <a@b.example>");
}

TEST(MailMessage, AlternativeHoldsTextThenHtml) {
  const MailMessage message{"a@b.example", "", {"c@d.example", "e@f.example"}, "Hi", "plain", "<p>html</p>"};
  const std::string text = mail_text(message, 0, "u1");
  const auto at = [&](const std::string& part) { return text.find(part); };
  EXPECT_NE(at("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"), std::string::npos);
  EXPECT_NE(at("To: c@d.example, e@f.example\r\n"), std::string::npos);
  EXPECT_NE(at("Message-ID: <u1@b.example>\r\n"), std::string::npos);
  EXPECT_NE(at("Content-Type: multipart/alternative; boundary=\"=_quilby_u1\"\r\n"), std::string::npos);
  // Mail readers prefer the last alternative they can show, so the HTML part has to follow the
  // plain text.
  EXPECT_LT(at("Content-Type: text/plain; charset=utf-8"), at("Content-Type: text/html; charset=utf-8"));
  EXPECT_NE(at(base64_lines("plain")), std::string::npos);
  EXPECT_TRUE(text.ends_with("--=_quilby_u1--\r\n"));
  // 60 bytes become 80 base64 characters, so the first break falls after 76, the MIME line limit.
  EXPECT_EQ(base64_lines(std::string(60, 'x')).find("\r\n"), 76u);
}

TEST(MailRecipients, SplitAtCommasAndSemicolons) {
  EXPECT_EQ(parse_recipients(" a@b.example; c@d.example,, "), (std::vector<std::string>{"a@b.example", "c@d.example"}));
  // One bad address refuses the whole list, and so does a list with nothing between its
  // separators.
  for (const char* refused : {"", " ,; ", "a@b.example, nobody", "Bob <bob@b.example>", "a@b.example\r\nRCPT TO:<x@y>", "@b", "a@"}) {
    EXPECT_THROW(parse_recipients(refused), Refusal) << refused;
  }
}

}  // namespace
}  // namespace quilby
