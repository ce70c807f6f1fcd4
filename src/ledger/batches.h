#pragma once
// Batches shown as one row: the label of a batch and the collapsing of a
// newest-first list of rows, shared by the journal and the statements.
// Pure functions, safe from any thread.

#include <cstddef>
#include <string>
#include <vector>

#include "base/json.h"

namespace quilby {

// Separates the head (company or payee name) from the row memo in batch descriptions.
inline constexpr const char* BATCH_SEPARATOR = " — ";

// "{head} ({count} entries)" when every description has the same non-empty
// head before the first separator; "Deposit ({count} entries)" otherwise.
std::string batch_label(const std::vector<std::string>& descriptions, std::size_t count);

// Collapses the rows (objects, newest first) of each batch_id into one at the
// place of its newest row, which supplies every other field. A group row adds
// entry_count and ids (newest first) and sums amount, total_amount,
// bank_delta and account_delta over the members that carry them; a group of
// two or more gets the batch label and the members' common property_tag, or
// "Multiple". Rows without a batch_id pass unchanged.
Json group_batch_rows(const Json& rows);

}  // namespace quilby
