// Opening the user interface: a bare app window in a Chromium-family
// browser when asked for and found, else a tab of the default browser.
// Safe from any thread (the UI timer calls open_ui).
#pragma once

#include <string>

namespace quilby {

std::string local_url(int port);  // http://localhost:<port>

// Starts the app-window browser with the single argument --app=<url>;
// false when none is found or it could not start. Never opens a tab itself.
bool open_app_window(const std::string& url);

// The system's default browser (xdg-open, open, the shell); false on failure.
bool open_default_browser(const std::string& url);

// Opens http://localhost:<port> as an app window when app_window is on and
// one opens, otherwise in the default browser, logging which it did.
void open_ui(int port, bool app_window);

}  // namespace quilby
