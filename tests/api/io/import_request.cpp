/*
 * Gives the import suites the steps around an upload: read a fixture's raw bytes, post them to the
 * parse endpoint, and turn the preview that comes back into the mapping the execute endpoint
 * takes.
 */
#include "import_request.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quilby::test {

std::string import_fixture(const std::string& name) {
  const char* root = std::getenv("QUILBY_TEST_FIXTURES");
  const std::filesystem::path path = std::filesystem::path(root ? root : "tests/fixtures") / "io" / "import" / name;
  // A file that cannot be opened raises no error here: the string returned is simply empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Reply upload(Client& client, const std::string& filename, const std::string& content,
             const std::map<std::string, std::string>& fields) {
  return client.post_file("/api/import/parse", filename, content, fields);
}

Json proposed_mapping(const Json& preview) {
  Json mapping = Json::object();
  for (const Json& name : preview.value("qb_names", Json::array())) {
    // at() throws when a listed name has no suggestion.
    const Json& s = preview.at("suggestions").at(name.get<std::string>());
    mapping[name.get<std::string>()] = s["matched_id"].is_null()
                                           ? Json{{"create", true}, {"acct_type", s["suggested_type"]}}
                                           : Json{{"account_id", s["matched_id"]}};
  }
  return mapping;
}

}  // namespace quilby::test
