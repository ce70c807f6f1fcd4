// Uploading import files as the browser does (a multipart form) and the
// fixtures they come from, for the import suites.
#pragma once

#include <map>
#include <string>

#include "test_app.h"

namespace quilby::test {

// The bytes of tests/fixtures/io/import/<name>.
std::string import_fixture(const std::string& name);

// POST /api/import/parse with the file part `file` and the given text fields.
Reply upload(Client& client, const std::string& filename, const std::string& content,
             const std::map<std::string, std::string>& fields = {});

// Every name of the file mapped as the preview proposes: the matched
// account, else a new one of the suggested type.
Json proposed_mapping(const Json& preview);

}  // namespace quilby::test
