#include "receivables/document_email_routes.h"

#include "books/dates.h"
#include "books/money.h"
#include "receivables/customer_statement.h"
#include "receivables/document_email.h"
#include "receivables/invoice_print.h"
#include "receivables/invoice_records.h"
#include "settings/email_routes.h"
#include "settings/email_sender.h"
#include "shell/refusal.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

struct EmailAsked {
  std::string to, subject, note;
};

EmailAsked email_request(const Json& body) {
  return {email_body_text(body, "to"), email_body_text(body, "subject"), email_body_text(body, "message")};
}

std::string joined(const std::vector<std::string>& recipients) {
  std::string text;
  for (const std::string& r : recipients) text += (text.empty() ? "" : ", ") + r;
  return text;
}

// Sends with the user's subject or the default; gives the subject and the recipients as sent.
std::pair<std::string, std::vector<std::string>> send(const EmailAsked& asked, const DocumentEmail& mail) {
  const std::string subject = asked.subject.empty() ? mail.subject : asked.subject;
  return {subject, send_email(asked.to, subject, mail.text, mail.html)};
}

Answer email_invoice(Request& request) {
  const std::int64_t id = request.int_param("id");
  const EmailAsked asked = email_request(email_body(request));
  const Json printed = get_db([&](SQLite::Database& db) {
    const Invoice invoice = existing_invoice(db, id);
    if (invoice.status == "draft") {
      throw conflict("Finalize this invoice before emailing it — a draft is not a real document yet.");
    }
    if (invoice.status == "void") {
      throw conflict("This invoice was voided. Emailing a void invoice would only confuse the customer.");
    }
    return *invoice_print_values(db, id);
  });
  const auto [subject, to] = send(asked, invoice_email(printed, id, asked.note));
  record_sent_email(id, "Emailed invoice " + invoice_email_number(printed, id) + " to " + joined(to), {{"subject", subject}});
  return Answer::success({{"to", to}});
}

Answer email_statement(Request& request) {
  const std::int64_t id = request.int_param("customer_id");
  const Json body = email_body(request);
  const EmailAsked asked = email_request(body);
  const std::string as_of_text = email_body_text(body, "as_of");
  const std::optional<std::string> as_of = as_of_text.empty() ? today_iso() : parse_iso_date(as_of_text);
  if (!as_of) throw bad_request("Invalid date '" + as_of_text + "' — expected YYYY-MM-DD.");
  Cents due = 0;
  const Json printed = get_db([&](SQLite::Database& db) {
    const auto statement = compute_statement(db, id, *as_of);
    if (!statement) throw not_found("Customer not found.");
    due = statement->totals.total;
    return statement_page_values(db, *statement);
  });
  const auto [subject, to] = send(asked, statement_email(printed, asked.note));
  record_sent_email(id, "Emailed statement (" + money_text(due) + " due) to " + joined(to), {{"subject", subject}});
  return Answer::success({{"to", to}, {"total_due", from_cents(due)}});
}

}  // namespace

void register_document_email_routes(Router& r) {
  r.post("/api/invoices/<int:id>/email",             "email_invoice",   email_invoice);
  r.post("/api/statements/<int:customer_id>/email",  "email_statement", email_statement);
}

}  // namespace quilby
