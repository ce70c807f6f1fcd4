#pragma once
// The JSON routes of the company registry: the list, the switch answer and
// the active company's info.

#include "shell/http.h"

namespace quilby {

Answer list_companies(Request& request);
Answer add_company_via_api(Request& request);
Answer switch_company(Request& request);
Answer company_info(Request& request);

}  // namespace quilby
