#include "documents/document_posting.h"

#include <string>

#include "base/refusal.h"

namespace quilby {

std::int64_t post_document_entry(SQLite::Database& db, Posting posting) {
  Cents debits = 0;
  Cents credits = 0;
  for (const PostingLine& line : posting.lines) {
    debits += line.debit;
    credits += line.credit;
  }
  if (debits != credits) {
    throw Refusal(500, "Internal posting is unbalanced: debits " + std::to_string(debits) + " != credits " +
                           std::to_string(credits) + ".");
  }
  posting.audit = std::nullopt;
  return post_entry(db, posting);
}

}  // namespace quilby
