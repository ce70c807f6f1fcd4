/*
 * Previews or sends the e-mail of an invoice or a customer's statement. Both ways share one path:
 * the request becomes an EmailAsked, a compose function reads the database and returns a Composed,
 * and that is either answered as a preview or given to send. Sending starts only after the compose
 * callback has returned, so get_db is not held while the mail server is contacted. The sent e-mail
 * is recorded last, so if send_email throws nothing is recorded.
 */
#include "receivables/document_email_routes.h"

#include "books/dates.h"
#include "books/money.h"
#include "ledger/payee_address.h"
#include "ledger/payees.h"
#include "receivables/customer_statement.h"
#include "receivables/document_email.h"
#include "receivables/invoice_print.h"
#include "receivables/invoice_records.h"
#include "settings/email_routes.h"
#include "settings/email_sender.h"
#include "base/refusal.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// What the user typed; an empty subject means the default is used, and an empty note is left out
// of the bodies.
struct EmailAsked {
  std::string to, subject, note;
};

EmailAsked email_asked(const Json& body) {
  return {email_body_text(body, "to"), email_body_text(body, "subject"), email_body_text(body, "message")};
}

// The preview's fields come in the query, as text.
Json query_body(const Request& request) {
  Json body = Json::object();
  // Only these keys are copied, and only when present, so email_asked finds no "to" in a preview's
  // body. The object has the same shape as a posted body, which lets both share the code below.
  for (const char* key : {"subject", "message", "as_of", "view"}) {
    if (auto value = request.query_value(key)) body[key] = *value;
  }
  return body;
}

std::string joined(const std::vector<std::string>& recipients) {
  std::string text;
  // The separator goes before each recipient but the first, so one address stands alone and an
  // empty list gives empty text.
  for (const std::string& r : recipients) text += (text.empty() ? "" : ", ") + r;
  return text;
}

// Payees keep no e-mail address; a contact that is one is the best guess.
std::string customer_address(const std::optional<Payee>& customer) {
  if (!customer) return {};
  const std::string& contact = payee_field(*customer, "contact");
  // Only the presence of "@" is tested. A contact such as "Front desk" gives an empty address,
  // which the user then fills in.
  return contact.find('@') == std::string::npos ? std::string() : contact;
}

// What an e-mail is made of: the printed values and the customer's address.
struct Composed {
  DocumentEmail mail;
  std::string label;  // "invoice HL-1" or the statement's amount due
  Cents due = 0;
  std::string customer_to;
};

Composed compose_invoice(std::int64_t id, const EmailAsked& asked) {
  return get_db([&](SQLite::Database& db) {
    const Invoice invoice = existing_invoice(db, id);
    // The status is checked before anything is composed, so drafts and void invoices are refused
    // in the preview as well as when sending.
    if (invoice.status == "draft") {
      throw conflict("Finalize this invoice before emailing it — a draft is not a real document yet.");
    }
    if (invoice.status == "void") {
      throw conflict("This invoice was voided. Emailing a void invoice would only confuse the customer.");
    }
    // The dereference relies on the invoice having been found just above, within the same
    // callback.
    const Json printed = *invoice_print_values(db, id);
    const auto customer = invoice.customer_id ? find_payee(db, *invoice.customer_id) : std::nullopt;
    // The label is the bare number, such as "HL-1" or "#12"; the recorded sentence adds the word
    // "invoice". The amount due stays 0 because only the statement route reads it.
    return Composed{invoice_email(printed, id, asked.note), invoice_email_number(printed, id), 0, customer_address(customer)};
  });
}

Composed compose_statement(std::int64_t id, const Json& body, const EmailAsked& asked) {
  const std::string as_of_text = email_body_text(body, "as_of");
  // No date means today. Text that is not a valid date is refused here, before the database is
  // entered.
  const std::optional<std::string> as_of = as_of_text.empty() ? today_iso() : parse_iso_date(as_of_text);
  if (!as_of) throw bad_request("Invalid date '" + as_of_text + "' — expected YYYY-MM-DD.");
  // Only this exact text selects the earlier state; anything else, including nothing, means
  // today's balances.
  const AgingView view = email_body_text(body, "view") == "as-it-stood" ? AgingView::as_it_stood : AgingView::open_today;
  return get_db([&](SQLite::Database& db) {
    const auto statement = compute_statement(db, id, *as_of, view);
    if (!statement) throw not_found("Customer not found.");
    const Json printed = statement_page_values(db, *statement);
    // The label is left empty and the total goes along as cents, for the record and the answer.
    return Composed{statement_email(printed, asked.note), "", statement->totals.total, customer_address(statement->customer)};
  });
}

Answer preview(const Composed& composed, const EmailAsked& asked) {
  // The suggested recipient is the customer's own address, while the subject shown follows the
  // same rule as send, so the preview matches what would be sent.
  return Answer::json({{"to", composed.customer_to},
                       {"subject", asked.subject.empty() ? composed.mail.subject : asked.subject},
                       {"text", composed.mail.text},
                       {"html", composed.mail.html}});
}

// Sends with the user's subject or the default; gives the subject and the recipients as sent.
std::pair<std::string, std::vector<std::string>> send(const EmailAsked& asked, const DocumentEmail& mail) {
  const std::string subject = asked.subject.empty() ? mail.subject : asked.subject;
  // The recipients come back from send_email as a list, and the record and the answer use that
  // list in place of the typed text.
  return {subject, send_email(asked.to, subject, mail.text, mail.html)};
}

Answer preview_invoice_email(Request& request) {
  const EmailAsked asked = email_asked(query_body(request));
  return preview(compose_invoice(request.int_param("id"), asked), asked);
}

Answer email_invoice(Request& request) {
  const std::int64_t id = request.int_param("id");
  const EmailAsked asked = email_asked(email_body(request));
  const Composed composed = compose_invoice(id, asked);
  const auto [subject, to] = send(asked, composed.mail);
  // Recorded under the invoice's id; a statement is recorded under the customer's.
  record_sent_email(id, "Emailed invoice " + composed.label + " to " + joined(to), {{"subject", subject}});
  return Answer::success({{"to", to}});
}

Answer preview_statement_email(Request& request) {
  const Json body = query_body(request);
  const EmailAsked asked = email_asked(body);
  return preview(compose_statement(request.int_param("customer_id"), body, asked), asked);
}

Answer email_statement(Request& request) {
  const std::int64_t id = request.int_param("customer_id");
  const Json body = email_body(request);
  const EmailAsked asked = email_asked(body);
  const Composed composed = compose_statement(id, body, asked);
  const auto [subject, to] = send(asked, composed.mail);
  record_sent_email(id, "Emailed statement (" + money_text(composed.due) + " due) to " + joined(to), {{"subject", subject}});
  return Answer::success({{"to", to}, {"total_due", from_cents(composed.due)}});
}

}  // namespace

// Each path serves both uses: GET only composes and shows the message, and POST sends it.
void register_document_email_routes(Router& r) {
  r.get("/api/invoices/<int:id>/email",               "preview_invoice_email",   preview_invoice_email);
  r.post("/api/invoices/<int:id>/email",              "email_invoice",           email_invoice);
  r.get("/api/statements/<int:customer_id>/email",    "preview_statement_email", preview_statement_email);
  r.post("/api/statements/<int:customer_id>/email",   "email_statement",         email_statement);
}

}  // namespace quilby
