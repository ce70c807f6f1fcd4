// The JSON type of the whole program. Insertion-ordered, because answers keep
// the member order a reader of the API expects.
#pragma once

#include <nlohmann/json.hpp>

namespace quilby {
using Json = nlohmann::ordered_json;
}  // namespace quilby
