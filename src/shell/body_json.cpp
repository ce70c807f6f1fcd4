#include "shell/body_json.h"

#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/refusal.h"

namespace quilby {
namespace {

// Builds the document from parser events. An ordered object finds a member
// by a linear search, so members are placed through a hash index of their
// keys instead of the object's own insertion.
class LinearBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool value) { return place(Json(value)); }
  bool number_integer(number_integer_t value) { return place(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
  bool number_float(number_float_t value, const string_t&) { return place(Json(value)); }
  bool string(string_t& value) { return place(Json(std::move(value))); }
  bool binary(binary_t& value) { return place(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(string_t& name) {
    open_.back().pending_key = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  struct Open {
    Json* node = nullptr;
    std::unordered_map<std::string, std::size_t> member_index{};
    std::string pending_key{};
  };

  // Puts a value where the parser is, answering where it now lives.
  Json* put(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Open& parent = open_.back();
    if (parent.node->is_array()) {
      auto& items = parent.node->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    auto& members = parent.node->get_ref<Json::object_t&>();
    auto [known, fresh] = parent.member_index.try_emplace(parent.pending_key, members.size());
    if (fresh) {
      members.emplace_back(std::move(parent.pending_key), std::move(value));
      return &members.back().second;
    }
    Json& member = std::next(members.begin(), static_cast<std::ptrdiff_t>(known->second))->second;
    member = std::move(value);
    return &member;
  }

  bool place(Json value) {
    put(std::move(value));
    return true;
  }

  bool open(Json container) {
    if (open_.size() >= MAX_JSON_DEPTH) {
      too_deep_ = true;
      return false;
    }
    Json* node = put(std::move(container));
    open_.push_back(Open{node});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Open> open_;
  bool too_deep_ = false;
};

}  // namespace

std::optional<Json> parse_body_json(std::string_view text) {
  LinearBuilder builder;
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  if (builder.too_deep()) throw bad_request(TOO_DEEP_MESSAGE);
  if (!parsed) return std::nullopt;
  return builder.take();
}

}  // namespace quilby
