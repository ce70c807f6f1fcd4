#pragma once
// One e-mail as the text an SMTP server takes: RFC 5322 headers (a display
// name that is not plain ASCII, and such a subject, as RFC 2047 encoded
// words), a UTF-8 text body, and with an HTML body a multipart/alternative
// of the two. Pure functions, safe from any thread.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

struct MailMessage {
  std::string from_address;
  std::string from_name;  // none when empty
  std::vector<std::string> to;
  std::string subject;
  std::string text;
  std::optional<std::string> html;
};

// `unique` makes the boundary and the Message-ID (random bytes as hex, say);
// lines end in CRLF.
std::string mail_text(const MailMessage& message, std::time_t date, std::string_view unique);

// "Name <a@b>" with the name quoted or encoded, or the bare address.
std::string mailbox(std::string_view name, std::string_view address);

// The header value as it stands when it is printable ASCII, else RFC 2047
// encoded words of UTF-8 in base64, folded onto lines of their own.
std::string header_text(std::string_view value);

// Base64 of the bytes in lines of 76 characters, each ended by CRLF.
std::string base64_lines(std::string_view bytes);

}  // namespace quilby
