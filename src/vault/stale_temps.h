#pragma once
// What a process killed in the middle of a write leaves behind: the
// temporary containers beside `<db>.enc` and in its backup folder, a
// half-written emergency dump and a request's plaintext preimage copy. Only
// the holder of the company's lock file writes them, so only it removes them.

#include <filesystem>

namespace quilby {

// Removes `<db>.enc.<random>.tmp`, `<db>.emergency.db.tmp`, the backup
// folder's "*.enc.tmp", and "preimage.*.db" beside the books unless another
// running copy holds a lock file there. Call while this process holds
// `<db>.lock` and no request runs; failures are ignored.
void remove_stale_temps(const std::filesystem::path& db_path);

// At start: the same for every company of the registry that no running copy
// has open, taking and releasing its lock file around the removal. Call
// before any company is unlocked (it takes DB_LOCK).
void remove_stale_temps_of_closed_companies();

}  // namespace quilby
