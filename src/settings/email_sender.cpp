/*
 * Sends one message by SMTP in two stages, so that slow network work stays apart from the
 * database. prepare_email reads the settings, checks them and the recipients, and copies all that
 * is needed into an OutgoingMail; deliver then works from that copy alone. send_email joins the
 * two and hands back the parsed recipients. Failures the user can act on leave as bad_request
 * refusals.
 */
#include "settings/email_sender.h"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "base/refusal.h"
#include "vault/get_db.h"
#include "vault/registry.h"

namespace quilby {

namespace {

// A plain address: something on both sides of one "@", and nothing that
// could end a header line or an SMTP command.
bool plain_address(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    // The cast matters where char is signed: bytes above 0x7f would otherwise be negative and be
    // caught by the 0x20 test. That test covers spaces, tabs, CR and LF.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"';
  });
}

// A host name or address, so the settings can never change what the URL says.
bool plain_host(std::string_view host) {
  // Slashes, @ and brackets are left out because they would change how the URL is split. The colon
  // is let through for IPv6 addresses, which deliver puts in brackets.
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

// Twelve random bytes become 24 hex digits, high half first: 0xAF gives "af".
std::string random_hex() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a message id");
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += DIGITS[b >> 4];
    hex += DIGITS[b & 15];
  }
  return hex;
}

// The part of the message that libcurl has not fetched yet. It is only a view, so the text behind
// it must stay alive and unchanged until the transfer ends.
struct Upload {
  std::string_view rest;
};

// libcurl calls this repeatedly, and a return of 0 tells it the message is complete. With 100
// bytes to send and a 64-byte buffer the calls return 64, 36 and 0.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, upload->rest.size());
  std::copy_n(upload->rest.data(), n, buffer);
  upload->rest.remove_prefix(n);
  return n;
}

// Sorts libcurl's codes into the few kinds named in the refusal text; a code not listed falls
// under SMTPError. CURLE_LOGIN_DENIED does not get here, since deliver answers it beforehand.
const char* error_type(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "TimeoutError";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return "ConnectionError";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED: return "SSLError";
    default: return "SMTPError";
  }
}

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }  // sends QUIT on a live connection
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::vector<std::string> parse_recipients(std::string_view to) {
  std::string text(to);
  std::replace(text.begin(), text.end(), ';', ',');
  std::vector<std::string> recipients;
  // When no comma is left, the piece runs to the end of the text and start becomes size + 1, which
  // ends the loop. Blank pieces are dropped, but a single bad address refuses the whole list.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = trim_name(text.substr(start, comma - start));
    if (!part.empty()) recipients.push_back(part);
    start = comma + 1;
  }
  if (recipients.empty() || !std::all_of(recipients.begin(), recipients.end(), [](const std::string& r) {
        return plain_address(r);
      })) {
    throw bad_request(RECIPIENT_REQUIRED);
  }
  return recipients;
}

OutgoingMail prepare_email(SQLite::Database& db, std::string_view to, const std::string& subject,
                           const std::string& text, const std::optional<std::string>& html) {
  OutgoingMail mail{read_email_settings(db), {}};
  // Checked before the recipients, so a company without mail settings hears about that first,
  // whatever was typed as the recipient.
  if (!email_configured(mail.settings)) throw bad_request(EMAIL_NOT_SET_UP);
  mail.message.to = parse_recipients(to);
  mail.message.from_address = resolved_from(mail.settings);
  mail.message.from_name = mail.settings.from_name;
  mail.message.subject = subject;
  mail.message.text = text;
  mail.message.html = html;
  return mail;
}

void deliver(const OutgoingMail& mail, int timeout_seconds) {
  static std::once_flag curl_ready;
  // libcurl's global set-up must run once before any handle is made, and requests may arrive here
  // on several threads.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const EmailSettings& settings = mail.settings;
  const std::string where = settings.host + ":" + std::to_string(settings.port);
  // Builds the refusal but does not throw it; each caller writes the throw itself.
  const auto failed = [&](const std::string& type, const std::string& what) {
    return bad_request("Could not send through " + where + " — " + type + ": " + what);
  };
  if (!plain_host(settings.host)) throw failed("ValueError", "the server name holds characters no host name has");
  if (!plain_address(mail.message.from_address)) throw failed("ValueError", "the From address is no plain address");

  const std::string body = mail_text(mail.message, std::time(nullptr), random_hex());
  const bool implicit_tls = settings.security == "ssl";
  // An IPv6 host needs brackets, or its own colons could not be told from the one before the port.
  const std::string host = settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
  const std::string url = std::string(implicit_tls ? "smtps://" : "smtp://") + host + ":" + std::to_string(settings.port);

  std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
  if (!curl) throw failed("SMTPError", "the mail client could not start");
  std::unique_ptr<curl_slist, ListCleanup> recipients;
  for (const std::string& address : mail.message.to) {
    // curl_slist_append returns the head of the list, or null with the old list left intact.
    // Ownership is therefore released only after success. The head is usually the same pointer as
    // before, so a reset without the release would free the list just extended.
    curl_slist* grown = curl_slist_append(recipients.get(), ("<" + address + ">").c_str());
    if (!grown) throw std::bad_alloc();
    recipients.release();
    recipients.reset(grown);
  }
  Upload upload{body};
  // Starts empty so that the last line can tell whether libcurl wrote a detailed message or its
  // general text for the code is needed.
  char error[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // The limit applies to connecting, to each server reply and to a transfer slower than one byte
  // per second, not to the whole delivery. With 20 seconds a slow but moving conversation may last
  // longer than that.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout_seconds));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(timeout_seconds));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout_seconds));
  // only an explicit "none" talks in plain text; a stored value of no known kind still asks for STARTTLS
  curl_easy_setopt(c, CURLOPT_USE_SSL, settings.security == "none" || implicit_tls ? static_cast<long>(CURLUSESSL_NONE)
                                                                                  : static_cast<long>(CURLUSESSL_ALL));
  // The first option checks the certificate's chain, the second that the certificate belongs to
  // the host name; both are needed.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // The usual override of the trusted certificates, as OpenSSL itself reads it.
  if (const char* ca_file = std::getenv("SSL_CERT_FILE"); ca_file && *ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file);
  if (!settings.username.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings.username.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
  }
  const std::string from = "<" + mail.message.from_address + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  // libcurl copies the string options but not this list, so recipients must live until the
  // transfer is over.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) return;
  if (result == CURLE_LOGIN_DENIED) throw bad_request(LOGIN_REFUSED);
  throw failed(error_type(result), *error ? std::string(error) : curl_easy_strerror(result));
}

std::vector<std::string> send_email(std::string_view to, const std::string& subject, const std::string& text,
                                    const std::optional<std::string>& html) {
  // The lambda returns a complete copy of the settings and message, so deliver needs no database.
  const OutgoingMail mail = get_db([&](SQLite::Database& db) { return prepare_email(db, to, subject, text, html); });
  deliver(mail);
  return mail.message.to;
}

}  // namespace quilby
