/*
 * Shows the local server's page in a browser. open_ui builds the address, tries a bare app window
 * if asked to, and falls back to the default browser when no suitable browser is found or it
 * cannot be started.
 */
#include "shell/startup/browser_open.h"

#include "shell/log.h"
#include "shell/startup/browser_find.h"
#include "shell/startup/process.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace quilby {

std::string local_url(int port) { return "http://localhost:" + std::to_string(port); }

bool open_app_window(const std::string& url) {
  auto browser = find_app_window_browser();
  if (!browser) return false;
  // The switch and the address form a single argument, which Chromium-family browsers open as a
  // window without tabs.
  if (spawn_detached({*browser, "--app=" + url})) return true;
  log()->info("Could not open an app window with {}; a normal tab will be used instead.", *browser);
  return false;
}

bool open_default_browser(const std::string& url) {
#if defined(_WIN32)
  std::wstring wide(url.begin(), url.end());  // the address is plain ASCII
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; smaller values are error codes.
  return result > 32;
#elif defined(__APPLE__)
  return spawn_detached({"/usr/bin/open", url});
#else
  return spawn_detached({"xdg-open", url});
#endif
}

void open_ui(int port, bool app_window) {
  const std::string url = local_url(port);
  if (app_window) {
    if (open_app_window(url)) {
      log()->info("Opened Quilby in its own window.");
      return;
    }
    log()->info("No Chromium-family browser available; opening a normal browser tab instead.");
  }
  // The result is dropped, so a failure here goes unreported to the caller.
  open_default_browser(url);
}

}  // namespace quilby
