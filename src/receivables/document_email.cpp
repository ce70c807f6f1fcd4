/*
 * Writes the subject, plain text and HTML of an invoice or statement e-mail from the JSON values
 * of the printed page. Each mail function builds both bodies side by side, so a change to the
 * content of one usually needs its match in the other. Amounts are taken as ready-made texts and
 * not calculated again. Names, dates and descriptions pass through email_escape on their way into
 * the HTML, while the subject and the text body take them as they are.
 */
#include "receivables/document_email.h"

namespace quilby {

namespace {

// Styles are written into the elements themselves, since many mail programs ignore or strip style
// sheets.
constexpr const char* BLOCK = "<div style=\"font-family:'Segoe UI',Arial,sans-serif;color:#1f2937;max-width:560px\">";
constexpr const char* GREY = "color:#6b7280";
constexpr const char* CELL = "padding:6px 0;border-bottom:1px solid #eee";
constexpr const char* RIGHT = "text-align:right";

// A key that is absent reads as an empty string, so a missing value leaves a gap in the message
// instead of stopping it.
std::string text_of(const Json& values, const char* key) { return values.value(key, std::string()); }

// Leaves the div from BLOCK open; each caller has to close it at the end of its body.
std::string html_opening(const std::string& note, const std::string& company) {
  std::string html = BLOCK;
  if (!note.empty()) html += "<p>" + email_escape(note) + "</p>";
  return html + "<h2>" + email_escape(company) + "</h2>";
}

// The blank line after the note sets it apart from the document; without a note the body starts at
// once.
std::string note_opening(const std::string& note) { return note.empty() ? "" : note + "\n\n"; }

// Both cell contents go in unchanged, so a caller must pass text already fit for HTML.
std::string row(const std::string& style, const std::string& left, const std::string& right) {
  return "<tr style=\"" + style + "\"><td>" + left + "</td><td style=\"" + RIGHT + "\">" + right + "</td></tr>";
}

}  // namespace

// Works character by character over the input and never rereads its output, so an ampersand it has
// written is not escaped again: "R&D" becomes "R&amp;D". Quotes stay as they are, which suits text
// between elements but not attribute values.
std::string email_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string invoice_email_number(const Json& printed, std::int64_t invoice_id) {
  const std::string number = text_of(printed, "invoice_number");
  return number.empty() ? "#" + std::to_string(invoice_id) : number;
}

DocumentEmail invoice_email(const Json& printed, std::int64_t invoice_id, const std::string& note) {
  const std::string company = text_of(printed, "company_name");
  const std::string number = invoice_email_number(printed, invoice_id);
  const std::string dated = text_of(printed, "invoice_date");
  const std::string due = text_of(printed, "due_date");
  DocumentEmail mail;
  mail.subject = "Invoice " + number + " from " + company;

  mail.text = note_opening(note) + "Invoice " + number + " from " + company + "\n" + "Invoice date: " + dated +
              "   Due: " + due + "\n\n";
  // The table opened here takes the item lines, the total and the two closing rows, and is closed
  // together with the outer div after the last of them.
  mail.html = html_opening(note, company) + "<p style=\"" + GREY + "\">Invoice <b>" + email_escape(number) +
              "</b> · " + email_escape(dated) + " · due " + email_escape(due) + "</p>" +
              "<table style=\"width:100%;border-collapse:collapse\">";
  // Without "lines" the default empty array skips the loop, and the message shows just the totals.
  for (const Json& line : printed.value("lines", Json::array())) {
    std::string description = text_of(line, "description");
    if (description.empty()) description = "Item";
    mail.text += "  " + description + " — " + text_of(line, "amount_text") + "\n";
    // CELL and RIGHT are plain character pointers, so each chain of + needs a std::string next to
    // them; two pointers cannot be added.
    mail.html += "<tr><td style=\"" + std::string(CELL) + "\">" + email_escape(description) + "</td><td style=\"" +
                 CELL + ";" + RIGHT + "\">" + text_of(line, "amount_text") + "</td></tr>";
  }
  mail.text += "\nTotal: " + text_of(printed, "total_text") + "\n" + "Paid so far: " +
               text_of(printed, "amount_paid_text") + "\n" + "Balance due: " + text_of(printed, "balance_text");
  mail.html += "<tr style=\"font-weight:bold\"><td style=\"padding-top:8px;border-top:2px solid #1f2937\">Total</td>"
               "<td style=\"padding-top:8px;border-top:2px solid #1f2937;" + std::string(RIGHT) + "\">" +
               text_of(printed, "total_text") + "</td></tr>" +
               row(GREY, "Paid so far", text_of(printed, "amount_paid_text")) +
               row("font-weight:bold", "Balance due", text_of(printed, "balance_text")) + "</table></div>";
  return mail;
}

DocumentEmail statement_email(const Json& printed, const std::string& note) {
  const std::string company = text_of(printed, "company_name");
  const std::string customer = text_of(printed, "customer_name");
  const std::string as_of = text_of(printed, "as_of");
  const std::string total = text_of(printed, "total_due_text");
  const Json invoices = printed.value("invoices", Json::array());
  DocumentEmail mail;
  mail.subject = "Statement from " + company + " — " + total + " due";

  mail.text = note_opening(note) + "Statement from " + company + " as of " + as_of + "\n" + "For: " + customer + "\n\n";
  mail.html = html_opening(note, company) + "<p style=\"" + GREY + "\">Statement for <b>" + email_escape(customer) +
              "</b> as of " + email_escape(as_of) + "</p>";
  // With no open invoices a sentence stands in for the table, but the text body still gets its
  // total line below.
  if (invoices.empty()) {
    mail.text += "  Nothing is currently owed — the account is fully settled.\n";
    mail.html += "<p>Nothing is currently owed — this account is fully settled. Thank you!</p>";
  } else {
    mail.html += "<table style=\"width:100%;border-collapse:collapse\"><tr style=\"text-align:left\">"
                 "<th style=\"border-bottom:2px solid #1f2937\">Invoice</th><th style=\"border-bottom:2px solid #1f2937\">Due</th>"
                 "<th style=\"border-bottom:2px solid #1f2937;text-align:right\">Balance</th><th style=\"border-bottom:2px solid #1f2937\"></th></tr>";
    for (const Json& item : invoices) {
      const std::string number = text_of(item, "number");
      // Zero or negative days mean the invoice is not past due, and the lateness is left out. With
      // 12 days the text line ends in "(12 days past due)" and the HTML puts the same words in its
      // fourth column.
      const long long days = item.value("days_overdue", 0LL);
      const std::string late = std::to_string(days) + " days past due";
      mail.text += "  " + number + ": " + text_of(item, "balance_text") + (days > 0 ? " (" + late + ")" : "") + "\n";
      mail.html += "<tr><td style=\"" + std::string(CELL) + "\">" + email_escape(number) + "</td><td style=\"" + CELL +
                   "\">" + email_escape(text_of(item, "due")) + "</td><td style=\"" + CELL + ";" + RIGHT + "\">" +
                   text_of(item, "balance_text") + "</td><td style=\"" + CELL + ";color:#dc2626;padding-left:8px\">" +
                   (days > 0 ? late : "") + "</td></tr>";
    }
    // The label spans two columns and an empty cell follows the amount, which makes up the four
    // columns of the rows above and keeps the total under the balances.
    mail.html += "<tr style=\"font-weight:bold\"><td colspan=\"2\" style=\"padding-top:8px\">Total due</td><td style=\"padding-top:8px;" +
                 std::string(RIGHT) + "\">" + total + "</td><td></td></tr></table>";
  }
  mail.text += "\nTotal due: " + total;
  // Closes the div from html_opening for both branches.
  mail.html += "</div>";
  return mail;
}

}  // namespace quilby
