#pragma once
// The e-mail of an invoice or of a customer's statement: its default subject
// and its two bodies, plain text and HTML, written from the values of the
// printed page so the message and the paper show the same figures. Pure
// functions, safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

namespace quilby {

struct DocumentEmail {
  std::string subject;  // the default, used when the user gives none
  std::string text;
  std::string html;
};

// `printed` is invoice_print_values; the note opens both bodies when not empty.
DocumentEmail invoice_email(const Json& printed, std::int64_t invoice_id, const std::string& note);

// `printed` is statement_page_values.
DocumentEmail statement_email(const Json& printed, const std::string& note);

// The invoice number, or "#" and the id when it has none.
std::string invoice_email_number(const Json& printed, std::int64_t invoice_id);

// Text from the data as it goes into the HTML body: &, < and > as entities.
std::string email_escape(std::string_view text);

}  // namespace quilby
