/*
 * Turns a Session into cookie text and back, and picks one cookie out of a request header. The
 * text is the hex of a JSON object, a dot, and the hex of an HMAC taken over the first hex part,
 * so decoding checks the signature before it parses the payload. Both directions share one key in
 * memory, which init_session_key() must fill before the first cookie is written or read; filling
 * it again invalidates the cookies already handed out.
 */
#include "shell/session_cookie.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "base/json.h"

namespace quilby {

namespace {

std::array<unsigned char, 32> signing_key{};

std::string to_hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

// An HMAC-SHA256 is 32 bytes, so the result is 64 hex characters.
std::string sign(const std::string& payload) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int mac_size = 0;
  HMAC(EVP_sha256(), signing_key.data(), static_cast<int>(signing_key.size()),
       reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac, &mac_size);
  return to_hex(mac, mac_size);
}

// Cookie-safe hex of the payload keeps the value free of ';', ',' and quotes.
std::string hex_of(const std::string& text) {
  return to_hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Reads back what to_hex wrote: 7b gives 7 * 16 + 11 = 123, an opening brace. Upper-case digits,
// other characters or an odd length give an empty string.
std::string unhex(const std::string& hex) {
  if (hex.size() % 2) return {};
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace

void init_session_key() {
  if (RAND_bytes(signing_key.data(), static_cast<int>(signing_key.size())) != 1) {
    throw std::runtime_error("could not draw the session signing key");
  }
}

std::string encode_session(const Session& session) {
  Json payload = Json::object();
  if (session.active_id) payload["active_id"] = *session.active_id;
  if (session.unlock_gen) payload["unlock_gen"] = *session.unlock_gen;
  std::string body = hex_of(payload.dump());
  return body + "." + sign(body);
}

Session decode_session(const std::string& cookie_value) {
  Session session;
  auto dot = cookie_value.find('.');
  if (dot == std::string::npos) return session;
  std::string body = cookie_value.substr(0, dot);
  std::string mac = cookie_value.substr(dot + 1);
  std::string expected = sign(body);
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match first;
  // its running time does not tell where the bytes differ.
  if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0) {
    return session;
  }
  // With false as the last argument a parse failure gives a discarded value instead of an
  // exception, and the object test turns that into an empty session.
  Json payload = Json::parse(unhex(body), nullptr, false);
  if (!payload.is_object()) return session;
  if (payload.contains("active_id") && payload["active_id"].is_string()) {
    session.active_id = payload["active_id"].get<std::string>();
  }
  if (payload.contains("unlock_gen") && payload["unlock_gen"].is_number_integer()) {
    session.unlock_gen = payload["unlock_gen"].get<std::int64_t>();
  }
  return session;
}

std::string session_set_cookie(const Session& session) {
  const std::string attributes = "; Path=/; HttpOnly; SameSite=Strict";
  if (!session.active_id && !session.unlock_gen) {
    return std::string(SESSION_COOKIE) + "=" + attributes + "; Max-Age=0";
  }
  return std::string(SESSION_COOKIE) + "=" + encode_session(session) + attributes;
}

std::string cookie_value(const std::string& header, const std::string& name) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    // The equals sign belongs to the comparison, so a search for session passes over session2=x.
    // In "a=1; session=xy" the second part starts with a blank, cut off above; the first match
    // wins.
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

}  // namespace quilby
