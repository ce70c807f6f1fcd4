#include "import_request.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quilby::test {

std::string import_fixture(const std::string& name) {
  const char* root = std::getenv("QUILBY_TEST_FIXTURES");
  const std::filesystem::path path = std::filesystem::path(root ? root : "tests/fixtures") / "io" / "import" / name;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Reply upload(Client& client, const std::string& filename, const std::string& content,
             const std::map<std::string, std::string>& fields) {
  return client.post_file("/api/import/parse", filename, content, fields);
}

}  // namespace quilby::test
