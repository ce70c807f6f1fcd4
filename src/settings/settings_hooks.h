#pragma once
// Hands the display-date functions to the page renderer. Call once at
// start-up, before serving.

namespace quilby {

void install_settings_hooks();

}  // namespace quilby
