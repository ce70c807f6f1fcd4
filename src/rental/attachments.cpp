/*
 * Checks an upload and keeps its row in the attachments table, leaving the file's bytes to the
 * caller. check_attachment_upload turns the sent fields into an AttachmentUpload before anything
 * is stored, and insert_attachment later writes that with the digest and stored name.
 * find_attachment and delete_attachment hand back the stored name, by which the caller opens or
 * removes the file. Inserts and deletes add an audit line on the same connection. Nothing here
 * opens a transaction, so undoing a half-done change after a throw is up to the caller.
 */
#include "rental/attachments.h"

#include <SQLiteCpp/Statement.h>

#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "books/audit.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "base/refusal.h"

namespace quilby {

namespace {

// Compared after trimming but with case kept: " invoice " passes, "Invoice" is refused.
constexpr std::array<std::string_view, 6> ENTITY_TYPES = {"transaction", "invoice", "bill", "deposit", "loan", "mileage"};

// Keys are lower case and include the dot, as suffix_of returns them; a key in another form would
// not match. The value becomes the row's mime and later the content type sent with the file.
const std::map<std::string, std::string, std::less<>>& allowed_suffixes() {
  static const std::map<std::string, std::string, std::less<>> suffixes = {
      {".pdf", "application/pdf"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
      {".png", "image/png"},       {".gif", "image/gif"},  {".webp", "image/webp"},
      {".heic", "image/heic"},     {".txt", "text/plain"}, {".csv", "text/csv"}};
  return suffixes;
}

// Counted in bytes, not characters, with the suffix included.
constexpr std::size_t MAX_NAME_BYTES = 255;

// Marks that reorder how a name is shown ("gpj.exe" shown as "exe.jpg").
bool is_bidi_control(std::string_view s, std::size_t i) {
  // The caller passes valid UTF-8, where 0xD8 and 0xE2 can only be lead bytes, so a match cannot
  // begin in the middle of another character.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 == 0xD8 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x9C) return true;  // U+061C
  if (i + 2 >= s.size() || b0 != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  const auto b2 = static_cast<unsigned char>(s[i + 2]);
  // E2 80 followed by 8E, 8F or AA to AE is U+200E, U+200F or U+202A to U+202E; E2 81 followed by
  // A6 to A9 is U+2066 to U+2069.
  return (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) ||
         (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

// The name's last path component with control characters and reordering marks
// taken out; bytes that are no UTF-8 become '_'.
std::string shown_file_name(std::string_view sent) {
  // Both separators count on every platform, so a Windows path is cut as well as a Unix one. A
  // name that ends in a separator comes out empty and is then refused for want of a suffix.
  if (const std::size_t slash = sent.find_last_of("/\\"); slash != std::string_view::npos) {
    sent.remove_prefix(slash + 1);
  }
  // Judged once for the whole component: a single bad byte makes each byte from 0x80 up its own
  // '_', even those of well-formed characters.
  const bool utf8 = valid_utf8(sent);
  std::string name;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto c = static_cast<unsigned char>(sent[i]);
    if (c < 0x20 || c == 0x7F) continue;
    if (c >= 0x80 && !utf8) {
      name += '_';
      continue;
    }
    if (utf8 && is_bidi_control(sent, i)) {
      // Skips the mark's trailing bytes, one for U+061C and two for the others; the loop's own ++i
      // accounts for the lead byte.
      i += c == 0xD8 ? 1 : 2;
      continue;
    }
    name += static_cast<char>(c);
  }
  return name;
}

// The suffix as the name's last dot gives it, leading dots not counting.
std::string suffix_of(const std::string& name) {
  // "june.PDF" gives ".pdf", while ".pdf" alone gives "": its last dot is at 0, before the first
  // other character at 1.
  const std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return "";
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < first ? "" : ascii_lower(name.substr(dot));
}

// At most MAX_NAME_BYTES, cut before the suffix and at a character boundary.
std::string bounded_name(const std::string& name, const std::string& suffix) {
  if (name.size() <= MAX_NAME_BYTES) return name;
  // A 300-byte name ending in ".pdf" starts with keep = 255 - 4 = 251. If byte 251 is a
  // continuation byte, cutting there would split a character, so keep moves back to that
  // character's lead byte. The subtraction cannot wrap, because the suffix has already matched an
  // allowed one of at most five bytes.
  std::size_t keep = MAX_NAME_BYTES - suffix.size();
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  // The ending is copied from the name because the parameter was lower-cased; ".PDF" stays as
  // sent.
  return name.substr(0, keep) + name.substr(name.size() - suffix.size());
}

StoredAttachment read_stored(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT filename, mime, sha256, stored_name FROM attachments WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("That receipt is not on file.");
  return {query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getString(),
          query.getColumn(3).getString()};
}

}  // namespace

AttachmentUpload check_attachment_upload(const std::optional<std::string>& file_name, std::size_t file_bytes,
                                         const std::optional<std::string>& entity_type,
                                         const std::optional<std::string>& entity_id,
                                         const std::optional<std::string>& notes) {
  // upload_attachment reads through its file pointer once this function returns, so a missing file
  // has to throw here.
  if (!file_name || file_name->empty()) throw bad_request("No file was sent.");
  AttachmentUpload upload;
  // An absent kind means a transaction, but one sent blank is refused as unknown.
  upload.entity_type = entity_type ? trimmed(*entity_type) : "transaction";
  bool known = false;
  for (std::string_view kind : ENTITY_TYPES) known = known || kind == upload.entity_type;
  if (!known) throw bad_request("Unknown kind '" + upload.entity_type + "'.");
  const std::optional<std::int64_t> id = entity_id ? parse_whole_number(*entity_id) : std::nullopt;
  if (!id) throw bad_request("Which entry is this receipt for?");
  upload.entity_id = *id;

  // The suffix comes from the cleaned name, so the type checked is that of the name later shown,
  // with reordering marks and control characters already gone.
  const std::string name = shown_file_name(*file_name);
  const std::string suffix = suffix_of(name);
  const auto mime = allowed_suffixes().find(suffix);
  if (mime == allowed_suffixes().end()) {
    throw bad_request((suffix.empty() ? std::string("That file type") : suffix) +
                      " is not one Quilby stores. Use a PDF or a photo.");
  }
  // A file of exactly 10,485,760 bytes still passes.
  if (file_bytes > static_cast<std::size_t>(MAX_ATTACHMENT_BYTES)) {
    throw bad_request("That file is over 10 MB. A photograph of a receipt should be well under it — try a lower "
                      "resolution, or save it as a PDF.");
  }
  if (file_bytes == 0) throw bad_request("That file is empty.");
  upload.filename = bounded_name(name, suffix);
  upload.mime = mime->second;
  upload.notes = notes.value_or("");
  return upload;
}

std::int64_t insert_attachment(SQLite::Database& db, const AttachmentUpload& upload, std::int64_t bytes,
                               const std::string& sha256, const std::string& stored_name) {
  SQLite::Statement insert(db,
                           "INSERT INTO attachments (entity_type, entity_id, filename, mime, bytes, sha256, "
                           "stored_name, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, upload.entity_type);
  insert.bind(2, upload.entity_id);
  insert.bind(3, upload.filename);
  insert.bind(4, upload.mime);
  insert.bind(5, bytes);
  insert.bind(6, sha256);
  insert.bind(7, stored_name);
  insert.bind(8, upload.notes);
  insert.exec();
  // Read before the audit call, since another insert on this connection would replace the value.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "attachment", id,
        "Attached " + upload.filename + " to " + upload.entity_type + " " + std::to_string(upload.entity_id));
  return id;
}

Json list_attachments(SQLite::Database& db, const std::string& entity_type, std::int64_t entity_id) {
  SQLite::Statement query(db,
                          "SELECT id, filename, mime, bytes, notes, created_at FROM attachments "
                          "WHERE entity_type = ? AND entity_id = ? ORDER BY id");
  query.bind(1, entity_type);
  query.bind(2, entity_id);
  Json rows = Json::array();
  while (query.executeStep()) {
    rows.push_back({{"id", query.getColumn(0).getInt64()},
                    {"filename", query.getColumn(1).getString()},
                    {"mime", query.getColumn(2).getString()},
                    {"bytes", query.getColumn(3).getInt64()},
                    {"notes", query.getColumn(4).getString()},
                    {"created_at", query.getColumn(5).getString()}});
  }
  return rows;
}

Json count_attachments(SQLite::Database& db, const std::string& entity_type, const std::vector<std::int64_t>& ids) {
  Json counts = Json::object();
  // With no ids the answer is an empty object, and no query is run.
  if (ids.empty()) return counts;
  // The ids travel as one JSON array, so a screen's rows cost one query.
  SQLite::Statement query(db,
                          "SELECT entity_id, COUNT(*) FROM attachments WHERE entity_type = ? "
                          "AND entity_id IN (SELECT value FROM json_each(?)) GROUP BY entity_id");
  query.bind(1, entity_type);
  query.bind(2, Json(ids).dump());
  while (query.executeStep()) counts[std::to_string(query.getColumn(0).getInt64())] = query.getColumn(1).getInt64();
  return counts;
}

std::vector<std::int64_t> parse_attachment_ids(const std::string& text) {
  std::vector<std::int64_t> ids;
  std::size_t start = 0;
  // For "3,,7" start goes 0, 2, 3, then 5, which is past the size of 4 and ends the loop. After
  // the last comma find returns npos, which min turns into the text's end. Empty text gives an
  // empty list, and repeated ids are kept.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = trimmed(std::string_view(text).substr(start, comma - start));
    if (!item.empty()) {
      const std::optional<std::int64_t> id = parse_whole_number(item);
      if (!id) throw bad_request("Invalid ids.");
      ids.push_back(*id);
    }
    start = comma + 1;
  }
  return ids;
}

StoredAttachment find_attachment(SQLite::Database& db, std::int64_t id) { return read_stored(db, id); }

StoredAttachment delete_attachment(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement kind(db, "SELECT entity_type, entity_id FROM attachments WHERE id = ?");
  kind.bind(1, id);
  StoredAttachment stored = read_stored(db, id);
  // The result needs no check: read_stored has already thrown if the row is missing. Kind and
  // entity are read before the DELETE because the audit sentence names them.
  kind.executeStep();
  const std::string summary = "Removed " + stored.filename + " from " + kind.getColumn(0).getString() + " " +
                              std::to_string(kind.getColumn(1).getInt64());
  SQLite::Statement remove(db, "DELETE FROM attachments WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "attachment", id, summary);
  return stored;
}

// Builds both forms in one pass over the bytes. "é 1.pdf" gives the fallback "___1.pdf", one '_'
// for each of the two bytes of é and one for the space, and the exact form "%C3%A9%201.pdf".
std::string inline_disposition(const std::string& filename) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string fallback, encoded;
  for (const char ch : filename) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes and backslashes would end or escape the quoted string, and a line break would end the
    // header, so these all become '_'.
    const bool plain = c > 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '%' && c != ';' && c != ',';
    fallback += plain ? ch : '_';
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (alnum || c == '.' || c == '-' || c == '_' || c == '~') {
      encoded += ch;
    } else {
      encoded += '%';
      // High half first: 0xC3 gives HEX[12] and HEX[3], "C3".
      encoded += HEX[c >> 4];
      encoded += HEX[c & 0x0F];
    }
  }
  return "inline; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace quilby
