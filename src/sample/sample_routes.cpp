/*
 * Builds the demonstration company on request and reports how far the build has come. The POST
 * handler first looks for a registered company with the sample's name, and builds one only when
 * there is none. During the build each stage line goes through sample_progress_add, and the
 * progress handler answers with the state that sample_progress returns.
 */
#include "sample/sample_routes.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "sample/sample_builder.h"
#include "sample/sample_progress.h"
#include "shell/log.h"
#include "vault/lock.h"
#include "vault/registry.h"

namespace quilby {

namespace {

const char* const FAILED_MESSAGE =
    "Quilby could not finish building the Sample company. If a company called Sample now appears in the list, it "
    "may be incomplete; your other databases are untouched. The details are in quilby.log.";

std::optional<std::string> sample_unlock_page() {
  for (const Json& company : load_companies()) {
    if (company.is_object() && name_key(company.value("name", "")) == name_key(SAMPLE_NAME)) {
      return "/unlock/" + company.value("id", "") + "?sample=1";
    }
  }
  return std::nullopt;
}

// A fresh password per build, so no two installations share one.
std::string new_sample_password() {
  // The alphabet has exactly 32 characters, so 256 byte values spread evenly over it, 8 to each
  // character. A byte of 200 gives 200 % 32 = 8, the letter i. Changing its length means changing
  // the 32 below and losing that evenness.
  static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the sample password");
  std::string password;
  for (unsigned char b : bytes) password.push_back(alphabet[b % 32]);
  return password;
}

Answer sample_company(const Router& router) {
  if (auto page = sample_unlock_page()) return Answer::json({{"redirect", *page}});
  const std::string password = new_sample_password();
  sample_progress_start();
  try {
    build_sample(router, password, std::nullopt, sample_progress_add);
  } catch (const std::exception& error) {
    // Both outcomes close the progress that was started before the build.
    sample_progress_end();
    log()->error("Building the Sample company failed\n{}", error.what());
    lock_all();
    return Answer::json({{"error", FAILED_MESSAGE}}, 500);
  }
  sample_progress_end();
  return Answer::json({{"redirect", sample_unlock_page().value_or("/select")}, {"password", password}});
}

Answer sample_progress_answer(Request&) {
  const SampleProgressState state = sample_progress();
  return Answer::json({{"running", state.running}, {"lines", state.lines}});
}

}  // namespace

void register_sample_routes(Router& r) {
  // The handler keeps a reference to the router, not a copy, so the router must outlive its own
  // route table.
  const Router& router = r;
  r.post("/sample-company", "sample_company", [&router](Request&) { return sample_company(router); }, Access::Public);
  r.get("/api/sample-company/progress", "sample_progress", sample_progress_answer, Access::Public);
}

}  // namespace quilby
