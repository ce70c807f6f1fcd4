#pragma once
// A JSON answer written a part at a time: the pieces give, joined, byte for
// byte the text that Answer::json gives for the whole value.

#include <string>

#include "base/json.h"

namespace quilby {

// The text of `value` as every JSON answer writes it.
std::string json_text(const Json& value);

// The members of `head`, then `key` opening an array: `{...,"key":[`.
std::string open_array_member(const Json& head, const std::string& key);

// One element of an open array, after a comma unless it is the first.
class JsonArrayItems {
 public:
  void append(std::string& out, const Json& item);

 private:
  bool first_ = true;
};

}  // namespace quilby
