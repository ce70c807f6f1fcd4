#pragma once
// Changing the open company's password: the current one is checked, the data
// saved and copied aside, and `<db>.enc` rewritten whole under a key from the
// new password and a new salt. Backups keep the key they were made under;
// receipts need nothing (see attachment_key.h). Takes DB_LOCK.

#include <optional>
#include <string>
#include <string_view>

namespace quilby {

// True when `password` derives the in-memory key from the company's salt
// under any known parameter set (compared in constant time); false while locked.
bool verify_active_password(std::string_view password);

// The request's fields; nothing stands for a value that is not text.
struct PasswordChange {
  std::optional<std::string> current;
  std::optional<std::string> new_password;
  std::optional<std::string> confirm;
};

// Refuses with the user's sentence (Refusal); on any failure after the checks
// the old key and salt stay in force and the file on disk is the old one.
void change_password(const PasswordChange& change);

}  // namespace quilby
