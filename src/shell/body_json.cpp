#include "shell/body_json.h"

#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/refusal.h"

namespace quilby {
namespace {

// Builds the document from parser events. An ordered object finds a member
// by a linear search, so a large object places its members through a hash
// index of their keys instead; a small one (most of a large body) is searched
// as it stands, which costs less than building the index.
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
  static constexpr std::size_t SMALL_OBJECT = 16;

  struct Open {
    Json* node = nullptr;
    std::unordered_map<std::string, std::size_t> member_index{};  // once past SMALL_OBJECT members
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
    if (const std::size_t at = find_member(parent, members); at < members.size()) {
      Json& member = std::next(members.begin(), static_cast<std::ptrdiff_t>(at))->second;
      member = std::move(value);
      return &member;
    }
    members.emplace_back(std::move(parent.pending_key), std::move(value));
    if (members.size() > SMALL_OBJECT) {
      if (parent.member_index.empty()) {
        for (auto it = members.begin(); it + 1 != members.end(); ++it) {
          parent.member_index.emplace(it->first, static_cast<std::size_t>(it - members.begin()));
        }
      }
      parent.member_index.emplace(members.back().first, members.size() - 1);
    }
    return &members.back().second;
  }

  // The position of the pending key among the members; their count when new.
  static std::size_t find_member(const Open& parent, const Json::object_t& members) {
    if (members.size() > SMALL_OBJECT) {
      const auto known = parent.member_index.find(parent.pending_key);
      return known == parent.member_index.end() ? members.size() : known->second;
    }
    for (auto it = members.begin(); it != members.end(); ++it) {
      if (it->first == parent.pending_key) return static_cast<std::size_t>(it - members.begin());
    }
    return members.size();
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
