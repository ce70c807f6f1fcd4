#pragma once
// Reading the body of a bill create or change request into native values,
// every check that needs no database in the order the user sees its
// sentences. Pure, safe from any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_header.h"
#include "documents/document_lines.h"

namespace quilby {

struct BillInput {
  DocumentHeader header{};   // party_id is the vendor
  std::string bill_number{};  // trimmed, possibly empty
  std::vector<DocumentLine> lines{};  // account_id is the expense account
  Cents total = 0;
};

BillInput read_bill_body(const Json& body);

}  // namespace quilby
