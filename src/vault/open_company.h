#pragma once
// What the unlock and create pages do once their form is read: check the
// password, close the open company, open the chosen one. Safe from any
// thread; key derivation runs outside DB_LOCK, the switch under it.

#include <cstdint>
#include <string>

#include "base/json.h"

namespace quilby {

inline constexpr const char* CRYPTO_MISSING_MESSAGE =
    "Encryption support is missing from this copy of Quilby (AES-256-GCM and scrypt are required), so no "
    "database can be opened or created. Reinstall Quilby or install OpenSSL 3.";

// AES-256-GCM and scrypt are available; checked once.
bool crypto_ok();

struct OpenOutcome {
  std::string error;              // the sentence for the page; empty on success
  std::string company_id;         // the company now open
  std::int64_t generation = 0;    // the session's new unlock generation
  bool ok() const { return error.empty(); }
};

// The unlock page's POST for a known company (a registry object).
OpenOutcome unlock_company(const Json& company, const std::string& password, const std::string& confirm);

// The create page's POST.
OpenOutcome create_company(const std::string& name, const std::string& password, const std::string& confirm);

}  // namespace quilby
