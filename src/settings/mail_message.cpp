/*
 * Builds the whole text of one e-mail in memory. mail_text drives the rest: it writes the headers,
 * passing the sender's name through mailbox and the subject through header_text, then adds one
 * body part, or two between boundary lines. Bodies go through base64_lines, which keeps their
 * lines short whatever the content.
 */
#include "settings/mail_message.h"

#include <openssl/evp.h>

#include <algorithm>

namespace quilby {

namespace {

constexpr std::size_t LINE = 76;          // base64 characters on a body line
constexpr std::size_t WORD_BYTES = 45;    // UTF-8 bytes in one encoded word (60 base64 characters)
constexpr std::size_t PLAIN_HEADER = 900; // longer text is encoded, which folds it

std::string base64(std::string_view bytes) {
  // Four characters for each started group of three bytes: 4 bytes give 4 * ((4 + 2) / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

bool plain_ascii(std::string_view text) {
  // Control characters fail too, so a value holding a line break is encoded and cannot start a new
  // header.
  return text.size() <= PLAIN_HEADER &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Where a word may end without cutting a UTF-8 sequence in two.
std::size_t word_end(std::string_view text, std::size_t start) {
  std::size_t end = std::min(text.size(), start + WORD_BYTES);
  while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Malformed text made only of continuation bytes would bring the end back to the start; cutting
  // at full length instead keeps the loop in header_text moving.
  return end == start ? std::min(text.size(), start + WORD_BYTES) : end;
}

std::string body_part(const char* type, std::string_view content) {
  return std::string("Content-Type: ") + type + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         base64_lines(content);
}

std::string date_text(std::time_t date) {
  std::tm utc{};
  gmtime_r(&date, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

std::string domain_of(std::string_view address) {
  const std::size_t at = address.rfind('@');
  return at == std::string_view::npos ? "localhost" : std::string(address.substr(at + 1));
}

}  // namespace

std::string base64_lines(std::string_view bytes) {
  const std::string encoded = base64(bytes);
  std::string out;
  // 57 bytes fill one line exactly; 58 encode to 80 characters, a line of 76 and one of 4.
  for (std::size_t at = 0; at < encoded.size(); at += LINE) out += encoded.substr(at, LINE) + "\r\n";
  return out;
}

std::string header_text(std::string_view value) {
  if (plain_ascii(value)) return std::string(value);
  std::string out;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t end = word_end(value, at);
    // Readers drop the fold between neighbouring encoded words, so the text joins up again without
    // a gap.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(value.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

std::string mailbox(std::string_view name, std::string_view address) {
  if (name.empty()) return std::string(address);
  // Encoded words are not recognised inside quotes, so this form goes without them.
  if (!plain_ascii(name)) return header_text(name) + " <" + std::string(address) + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + std::string(address) + ">";
}

std::string mail_text(const MailMessage& message, std::time_t date, std::string_view unique) {
  std::string to;
  for (const std::string& address : message.to) to += (to.empty() ? "" : ", ") + address;
  std::string text = "Date: " + date_text(date) + "\r\n" + "From: " + mailbox(message.from_name, message.from_address) +
                     "\r\n" + "To: " + to + "\r\n" + "Subject: " + header_text(message.subject) + "\r\n" +
                     "Message-ID: <" + std::string(unique) + "@" + domain_of(message.from_address) + ">\r\n" +
                     "MIME-Version: 1.0\r\n";
  if (!message.html) return text + body_part("text/plain", message.text);
  const std::string boundary = "=_quilby_" + std::string(unique);
  // Plain text comes first because readers show the last alternative they support. The boundary
  // holds an underscore, which base64 never produces, so no body line can match it.
  return text + "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n" + "--" + boundary + "\r\n" +
         body_part("text/plain", message.text) + "--" + boundary + "\r\n" + body_part("text/html", *message.html) + "--" +
         boundary + "--\r\n";
}

}  // namespace quilby
