// Builds the demonstration company "Sample": a landlord with two rentals,
// filled from January of last year to today, every entry sent through the
// application's own routes. Throws SampleError when a route refuses one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/router.h"

namespace quilby {

inline constexpr const char* SAMPLE_NAME = "Sample";

using SampleProgress = std::function<void(const std::string&)>;

// Creates the company with `password`, fills it as of `today` (YYYY-MM-DD,
// the real date when absent) and locks it again.
void build_sample(const Router& router, const std::string& password, std::optional<std::string> today = std::nullopt,
                  const SampleProgress& say = {});

}  // namespace quilby
