/*
 * Fills two pipeline hooks with wrappers around the display-date functions, so the renderer
 * reaches them through the hooks alone.
 */
#include "settings/settings_hooks.h"

#include "settings/display_dates.h"
#include "shell/pipeline_hooks.h"

namespace quilby {

void install_settings_hooks() {
  PipelineHooks& hooks = pipeline_hooks();
  hooks.active_date_format = [] { return active_date_format(); };
  hooks.format_date = [](const std::string& iso, const std::string& format) { return format_iso(iso, format); };
}

}  // namespace quilby
