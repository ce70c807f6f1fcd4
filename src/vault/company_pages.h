#pragma once
// The pages a user sees before any books are open (the company picker, the
// unlock page, the create page) and the lock that returns to the picker.

#include "shell/http.h"

namespace quilby {

Answer select_page(Request& request);
Answer unlock_page(Request& request);
Answer unlock(Request& request);
Answer create_page(Request& request);
Answer create_db(Request& request);
Answer lock(Request& request);

}  // namespace quilby
