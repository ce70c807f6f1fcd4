/*
 * Turns in-process route answers into plain JSON for the sample builder, or into a SampleError
 * that names the path. The get, post and put calls all pass their answer through checked, and
 * create goes on to pull the new record's id out of it.
 */
#include "sample/sample_session.h"

#include "sample/sample_error.h"

namespace quilby {

Json SampleSession::checked(const std::string& path, const Answer& answer) {
  Json json = Json::parse(answer.body, nullptr, false);
  if (json.is_object()) {
    // The error member is looked at before the status, so a refusal is reported in the route's own
    // words, and an answer with status 200 fails too if it carries an error text.
    const auto error = json.find("error");
    if (error != json.end() && error->is_string() && !error->get_ref<const std::string&>().empty()) {
      throw SampleError(path + ": " + error->get<std::string>());
    }
  }
  // Redirects count as failures here, as does a body that is not JSON. Only the first 200 bytes of
  // the body go into the message.
  if (answer.status >= 300 || json.is_discarded()) {
    throw SampleError(path + ": the answer was " + std::to_string(answer.status) + " " + answer.body.substr(0, 200));
  }
  return json;
}

Json SampleSession::get(const std::string& path, const std::multimap<std::string, std::string>& query) {
  return checked(path, client_.get(path, query));
}

Json SampleSession::post(const std::string& path, const Json& body) {
  return checked(path, client_.send_json("POST", path, body));
}

Json SampleSession::put(const std::string& path, const Json& body) {
  return checked(path, client_.send_json("PUT", path, body));
}

std::int64_t SampleSession::create(const std::string& path, const Json& body) {
  try {
    return answer_id(post(path, body));
  } catch (const Json::exception&) {
    throw SampleError(path + ": the answer named no new record");
  }
}

std::int64_t answer_id(const Json& answer) {
  if (answer.is_object()) {
    // An integer id at the top wins over one in a nested record: {"invoice": {"id": 7}} gives 7,
    // but with "id": 3 beside it the result is 3.
    if (const auto id = answer.find("id"); id != answer.end() && id->is_number_integer()) return id->get<std::int64_t>();
    for (const auto& [key, value] : answer.items()) {
      if (value.is_object() && value.contains("id") && value["id"].is_number_integer()) return value["id"].get<std::int64_t>();
    }
  }
  throw SampleError("the answer named no new record");
}

Json answer_rows(const Json& answer) {
  if (answer.is_array()) return answer;
  if (answer.is_object()) {
    for (const auto& [key, value] : answer.items()) {
      if (value.is_array()) return value;
    }
  }
  // An answer without a list reads as no rows, so callers can loop over the result unchecked.
  return Json::array();
}

}  // namespace quilby
