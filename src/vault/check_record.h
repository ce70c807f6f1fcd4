#pragma once
// Which container's image last passed the health check, kept in
// `<db>.enc.checked`, so that an unlock need not check the same bytes again.
// A container that authenticates under the key is byte for byte one this
// program wrote; the record names it by its id (nonce, tag, size) and the
// SQLite library that checked it, under a MAC with the company key, so no one
// without the key can make one and a record of another container, another
// library or a damaged record never matches. Safe from any thread.

#include <filesystem>

#include "vault/container_file.h"
#include "vault/key.h"

namespace quilby {

std::filesystem::path check_record_path(const std::filesystem::path& db_path);

// Whether the record says the image of container `id` passed the check.
// False for a missing, unreadable or non-matching record.
bool check_on_record(const std::filesystem::path& db_path, const ContainerId& id, const Key& key) noexcept;

// Records that the image of container `id` passed the check; call only right
// after a passing check of exactly that image. A failure is logged and
// ignored: the next unlock then checks again.
void record_check(const std::filesystem::path& db_path, const ContainerId& id, const Key& key) noexcept;

// The check of a snapshot found its running totals out of step with the
// lines: the next unlock compares them month by month and rebuilds them. A
// mark holds nothing secret; one made by anyone costs only that comparison.
void mark_totals_out_of_step(const std::filesystem::path& db_path) noexcept;
bool totals_marked_out_of_step(const std::filesystem::path& db_path) noexcept;
void clear_totals_mark(const std::filesystem::path& db_path) noexcept;

}  // namespace quilby
