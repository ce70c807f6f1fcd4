/*
 * Records on the current request that its snapshot is already written, or empties its browser
 * session.
 */
#include "vault/request_flags.h"

#include "shell/request_context.h"

namespace quilby {

void mark_persisted() {
  if (RequestContext* context = current_request()) context->persist_done = true;
}

void end_browser_session() {
  if (RequestContext* context = current_request()) context->session.clear();
}

}  // namespace quilby
