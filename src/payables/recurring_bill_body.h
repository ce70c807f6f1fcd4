#pragma once
// Reading the body of a recurring bill create or edit request: vendor,
// frequency, next date, terms, memo, Segment, the active flag and the
// template's lines, in the order the user sees their sentences. Pure.

#include <string>

#include "base/json.h"
#include "documents/document_lines.h"

namespace quilby {

struct RecurringBillInput {
  DraftInput draft{};       // header.date is the next date, header.terms the terms
  std::string name{};       // trimmed
  std::string frequency{};  // weekly, monthly, quarterly or yearly
  bool active = true;       // read for edits; a new template is always active
};

RecurringBillInput read_recurring_bill_body(const Json& body);

}  // namespace quilby
