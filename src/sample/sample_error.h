// The refusal of one of the sample builder's entries: the route's path, ": "
// and the route's own error text.
#pragma once

#include <stdexcept>
#include <string>

namespace quilby {

class SampleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quilby
