/*
 * Reads import fixtures from disk and posts content to the import parser as a hand-built multipart
 * form; the bytes import_fixture returns can go straight into upload as content.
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
  // Binary mode keeps line endings as they are stored. A file that cannot be opened gives an empty
  // string, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Reply upload(Client& client, const std::string& filename, const std::string& content,
             const std::map<std::string, std::string>& fields) {
  const std::string boundary = "quilbyTestBoundary7d3f";
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  }
  // An empty filename leaves out the whole file part, content included, so a form can be sent with
  // text fields alone.
  if (!filename.empty()) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return client.send("POST", "/api/import/parse", body, "multipart/form-data; boundary=" + boundary);
}

}  // namespace quilby::test
