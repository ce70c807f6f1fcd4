/*
 * Vendor credits add no checks here; the shared kind reader does the work.
 */
#include "payables/vendor_credit_body.h"

#include "documents/document_refusals.h"

namespace quilby {

VendorCreditInput read_vendor_credit_body(const Json& body) {
  return read_kind_draft(body, VENDOR_CREDIT_KIND, plain_line_money);
}

}  // namespace quilby
