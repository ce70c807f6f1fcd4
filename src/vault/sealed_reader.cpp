/*
 * Presents the encrypted body of a container to SQLite as a read-only database, through a VFS of
 * its own. `SealedDatabase::open` authenticates the body, registers the VFS and builds `Parts`,
 * which enters a `Sealed` in a process-wide registry under a fresh name and opens a connection by
 * that name. `sealed_open` turns the name back into the `Sealed` and sets up a cipher context, and
 * each later read goes through `sealed_read` and `decrypt_at`. The registry is shared between
 * threads under its mutex, while a cipher context belongs to one open file.
 */
#include "vault/sealed_reader.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "vault/container.h"
#include "vault/container_file.h"
#include "vault/gcm_stream.h"

namespace quilby {
namespace {

constexpr const char* VFS_NAME = "quilby-sealed";
constexpr std::uint64_t BLOCK = 16;
// GCM encrypts the first block of the body under counter 2 (1 is the tag's).
constexpr std::uint64_t FIRST_COUNTER = 2;
// The page cache of a sealed connection, in KiB: every miss is a read and a
// decryption. Sorting and the like stay in memory: the VFS opens no other file.
constexpr const char* SETTINGS = "PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY";

// What a connection of the VFS reads: the container's body and its nonce.
struct Sealed {
  const ReadOnlyFile* file;
  Key key;
  Nonce nonce;
  // Length of the body without header and tag, so that `sealed_read` never hands the tag to SQLite
  // as page data.
  std::uint64_t image_size;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, const Sealed*> open;
  // Atomic because `Registration` draws its number before it takes the mutex. Two connections to
  // one container still get different names.
  std::atomic<std::uint64_t> next{0};
};

// Never destroyed: a background check still running while the process exits
// (its thread is joined only by a later static's destructor) still uses it.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// Names a container for the VFS while its connection is open.
class Registration {
 public:
  // The registry keeps the address of `sealed`, not a copy, so the object must neither move nor
  // die before this registration does.
  explicit Registration(const Sealed& sealed) : name_("/sealed-" + std::to_string(registry().next++)) {
    std::lock_guard lock(registry().mutex);
    registry().open[name_] = &sealed;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() {
    std::lock_guard lock(registry().mutex);
    registry().open.erase(name_);
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

struct SealedFile {
  // SQLite allocates `szOsFile` bytes and passes a pointer to this member; being first, it has the
  // same address as the whole struct, which the cast in `sealed_file` relies on.
  sqlite3_file base;  // first: SQLite sees only this
  const Sealed* sealed;
  EVP_CIPHER_CTX* ctr;
};

SealedFile& sealed_file(sqlite3_file* file) { return *reinterpret_cast<SealedFile*>(file); }

// Decrypts `out` in place: the image bytes from `offset` on.
bool decrypt_at(SealedFile& file, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  std::array<std::uint8_t, BLOCK> counter{};
  std::copy(file.sealed->nonce.begin(), file.sealed->nonce.end(), counter.begin());
  // The nonce stays at the front of the counter block and the block number goes big-endian into
  // the last four bytes. Offset 4096 gives 2 + 256 = 258, so the block ends in 00 00 01 02.
  const std::uint64_t block = FIRST_COUNTER + offset / BLOCK;
  for (int i = 0; i < 4; ++i) counter[BLOCK - 1 - i] = static_cast<std::uint8_t>((block >> (8 * i)) & 0xFF);
  // Null cipher and key keep the key schedule that `sealed_open` set up; only the counter is
  // replaced, so reads may come in any order.
  if (EVP_DecryptInit_ex(file.ctr, nullptr, nullptr, nullptr, counter.data()) != 1) return false;
  int written = 0;
  std::array<std::uint8_t, BLOCK> skipped{};
  // A read can start inside a block. Offset 24 falls in block 3 with a skip of 8, so eight bytes
  // of key stream are spent on a scratch buffer before `out` is decrypted.
  const int skip = static_cast<int>(offset % BLOCK);
  return (skip == 0 || EVP_DecryptUpdate(file.ctr, skipped.data(), &written, skipped.data(), skip) == 1) &&
         EVP_DecryptUpdate(file.ctr, out, &written, out, static_cast<int>(size)) == 1;
}

int sealed_read(sqlite3_file* handle, void* out, int amount, sqlite3_int64 offset) {
  SealedFile& file = sealed_file(handle);
  auto* bytes = static_cast<std::uint8_t*>(out);
  const auto wanted = static_cast<std::uint64_t>(amount);
  const auto from = static_cast<std::uint64_t>(offset);
  // The comparison comes before the subtraction, which would wrap around for an offset past the
  // end. With an image of 8192 bytes, a read of 4096 at 8192 gets 0 available.
  const std::uint64_t available = from < file.sealed->image_size ? std::min(wanted, file.sealed->image_size - from) : 0;
  // No exception may pass through SQLite's C code, so a failed read becomes an error code.
  try {
    if (available > 0 &&
        (file.sealed->file->read_at(HEADER_BYTES + from, std::span<std::uint8_t>(bytes, available)) != available ||
         !decrypt_at(file, from, bytes, available))) {
      return SQLITE_IOERR_READ;
    }
  } catch (const std::exception&) {
    return SQLITE_IOERR_READ;
  }
  if (available == wanted) return SQLITE_OK;
  // SQLite requires the missing part of a short read to be zeroed; stale buffer contents could
  // otherwise be taken for page data.
  std::memset(bytes + available, 0, wanted - available);
  return SQLITE_IOERR_SHORT_READ;
}

int sealed_close(sqlite3_file* handle) {
  EVP_CIPHER_CTX_free(sealed_file(handle).ctr);
  return SQLITE_OK;
}
int refuse_write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int refuse_truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int nothing_to_sync(sqlite3_file*, int) { return SQLITE_OK; }
int sealed_size(sqlite3_file* handle, sqlite3_int64* size) {
  *size = static_cast<sqlite3_int64>(sealed_file(handle).sealed->image_size);
  return SQLITE_OK;
}
int no_lock(sqlite3_file*, int) { return SQLITE_OK; }
int no_reserved_lock(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}
int no_file_control(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int sector_size(sqlite3_file*) { return 4096; }
// Immutable: SQLite then takes no locks and looks for no journal.
int immutable(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

sqlite3_io_methods sealed_methods() {
  sqlite3_io_methods methods{};
  // Version 1 has no shared-memory or memory-mapping methods, so SQLite fetches pages through
  // `xRead`, where they are decrypted.
  methods.iVersion = 1;
  methods.xClose = sealed_close;
  methods.xRead = sealed_read;
  methods.xWrite = refuse_write;
  methods.xTruncate = refuse_truncate;
  methods.xSync = nothing_to_sync;
  methods.xFileSize = sealed_size;
  methods.xLock = no_lock;
  methods.xUnlock = no_lock;
  methods.xCheckReservedLock = no_reserved_lock;
  methods.xFileControl = no_file_control;
  methods.xSectorSize = sector_size;
  methods.xDeviceCharacteristics = immutable;
  return methods;
}
const sqlite3_io_methods SEALED_METHODS = sealed_methods();

int sealed_open(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* out_flags) {
  // SQLite calls `xClose` even after a failed open if this is set. It stays null until everything
  // is ready, so the failure paths free the context themselves.
  handle->pMethods = nullptr;
  // Temporary files come with a null name and journals without the main-database flag; both are
  // refused.
  if (!name || (flags & SQLITE_OPEN_MAIN_DB) == 0) return SQLITE_CANTOPEN;
  const Sealed* sealed = nullptr;
  {
    std::lock_guard lock(registry().mutex);
    const auto it = registry().open.find(name);
    if (it == registry().open.end()) return SQLITE_CANTOPEN;
    // Used after the mutex is released: the pointer holds because `Parts` closes its connection
    // before the registration and the `Sealed` go.
    sealed = it->second;
  }
  EVP_CIPHER_CTX* ctr = EVP_CIPHER_CTX_new();
  if (!ctr || EVP_DecryptInit_ex(ctr, EVP_aes_256_ctr(), nullptr, sealed->key.bytes().data(), nullptr) != 1) {
    EVP_CIPHER_CTX_free(ctr);
    return SQLITE_CANTOPEN;
  }
  SealedFile& file = sealed_file(handle);
  file.sealed = sealed;
  file.ctr = ctr;
  handle->pMethods = &SEALED_METHODS;
  if (out_flags) *out_flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB;
  return SQLITE_OK;
}

int refuse_delete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }
// No journal, WAL or other file exists beside a sealed image.
int nothing_exists(sqlite3_vfs*, const char*, int, int* exists) {
  *exists = 0;
  return SQLITE_OK;
}
int same_name(sqlite3_vfs*, const char* name, int size, char* out) {
  // `>=` leaves room for the terminating zero: a size of 65 takes at most 64 characters. The name
  // is kept unchanged because `sealed_open` looks up exactly this text.
  if (std::strlen(name) >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::strcpy(out, name);
  return SQLITE_OK;
}

// The sealed VFS is registered as non-default, so this lookup does not find it and the forwarding
// calls below do not recurse.
sqlite3_vfs* system_vfs() { return sqlite3_vfs_find(nullptr); }
int randomness(sqlite3_vfs*, int size, char* out) { return system_vfs()->xRandomness(system_vfs(), size, out); }
int sleep_for(sqlite3_vfs*, int microseconds) { return system_vfs()->xSleep(system_vfs(), microseconds); }
int current_time(sqlite3_vfs*, double* now) { return system_vfs()->xCurrentTime(system_vfs(), now); }
int last_error(sqlite3_vfs*, int size, char* out) { return system_vfs()->xGetLastError(system_vfs(), size, out); }

void register_vfs() {
  static std::once_flag once;
  // If registration throws, the flag stays unset and the next caller tries again. The struct is
  // static because SQLite keeps the pointer.
  std::call_once(once, [] {
    static sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    vfs.szOsFile = sizeof(SealedFile);
    vfs.mxPathname = 64;
    vfs.zName = VFS_NAME;
    vfs.xOpen = sealed_open;
    vfs.xDelete = refuse_delete;
    vfs.xAccess = nothing_exists;
    vfs.xFullPathname = same_name;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleep_for;
    vfs.xCurrentTime = current_time;
    vfs.xGetLastError = last_error;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) throw std::runtime_error("Could not set up the sealed reader");
  });
}

bool authenticates(const ReadOnlyFile& file, const ContainerId& id, const Key& key) {
  return open_in_pieces(key, id.nonce, id.tag, id.size - HEADER_BYTES - TAG_BYTES,
                        [&file](std::uint64_t offset, std::span<std::uint8_t> piece) {
                          return file.read_at(HEADER_BYTES + offset, piece) == piece.size();
                        });
}

}  // namespace

// What the connection reads, named for the VFS, before the connection: it
// goes last.
struct SealedDatabase::Parts {
  Parts(const ReadOnlyFile& file, const Key& key, const ContainerId& id)
      : sealed{&file, key, id.nonce, id.size - HEADER_BYTES - TAG_BYTES},
        registration(sealed),
        db(registration.name(), SQLite::OPEN_READONLY, 0, VFS_NAME) {}
  // Order matters: `registration` stores this member's address, and the `db` constructor already
  // looks the name up. If opening throws, the name is erased again.
  Sealed sealed;
  Registration registration;
  SQLite::Database db;
};

std::unique_ptr<SealedDatabase> SealedDatabase::open(const ReadOnlyFile& file, const Key& key) {
  const std::optional<ContainerId> id = container_id_of(file);
  // This must come before any connection: counter mode alone cannot tell a changed byte, so page
  // reads rest on this pass.
  if (!id || !authenticates(file, *id, key)) return nullptr;
  register_vfs();
  std::unique_ptr<SealedDatabase> opened(new SealedDatabase(std::make_unique<Parts>(file, key, *id)));
  opened->connection().exec(SETTINGS);
  return opened;
}

SealedDatabase::SealedDatabase(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Defined here because `Parts` is incomplete in the header, where `unique_ptr` could not delete
// it.
SealedDatabase::~SealedDatabase() = default;

SQLite::Database& SealedDatabase::connection() { return parts_->db; }

}  // namespace quilby
