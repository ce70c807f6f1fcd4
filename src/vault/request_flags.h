#pragma once
// What a handler that writes the company's snapshot itself tells the request
// it serves: the pipeline is neither to persist nor to roll back after it, or
// the browser session ends with the answer. Both do nothing outside a request.

namespace quilby {

void mark_persisted();
void end_browser_session();

}  // namespace quilby
