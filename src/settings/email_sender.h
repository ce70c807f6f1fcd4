#pragma once
// The one mail sender: the company's SMTP settings and the recipients
// checked under the database lock, then the conversation with the server
// (libcurl: STARTTLS, implicit TLS or plain, certificates verified, login
// only with a user name) with no lock held, so other requests go on.
// Every predictable failure is a 400 Refusal with a sentence the user can act on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "settings/email_settings.h"
#include "settings/mail_message.h"

namespace quilby {

inline constexpr int SMTP_TIMEOUT_SECONDS = 20;

inline constexpr const char* EMAIL_NOT_SET_UP =
    "Email is not set up yet. Enter your SMTP server details in Settings → Email first.";
inline constexpr const char* RECIPIENT_REQUIRED = "A valid recipient email address is required.";
inline constexpr const char* LOGIN_REFUSED =
    "The mail server refused the username/password. If you use Gmail or Outlook, you likely need an app "
    "password rather than your normal one.";

// "a@b; c@d,, " gives both addresses; none, or any that is no plain address, is refused.
std::vector<std::string> parse_recipients(std::string_view to);

struct OutgoingMail {
  EmailSettings settings;
  MailMessage message;
};

// Reads the settings and builds the message; call under the database lock.
OutgoingMail prepare_email(SQLite::Database& db, std::string_view to, const std::string& subject,
                           const std::string& text, const std::optional<std::string>& html);

// Talks to the server; call without the database lock. Each network step
// waits at most `timeout_seconds`.
void deliver(const OutgoingMail& mail, int timeout_seconds = SMTP_TIMEOUT_SECONDS);

// prepare_email through get_db, then deliver. Gives the recipients as sent.
std::vector<std::string> send_email(std::string_view to, const std::string& subject, const std::string& text,
                                    const std::optional<std::string>& html = std::nullopt);

}  // namespace quilby
