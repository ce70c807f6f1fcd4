// The signed session cookie: round trip, and any tampering gives an empty session.
#include <gtest/gtest.h>

#include "shell/session_cookie.h"

namespace quilby {
namespace {

TEST(SessionCookie, RoundTripsAndRejectsTampering) {
  // The key has to exist before a cookie is signed.
  init_session_key();
  Session s;
  s.bind("maple-street", 7);
  std::string cookie = encode_session(s);
  Session back = decode_session(cookie);
  EXPECT_EQ(back.active_id, "maple-street");
  EXPECT_EQ(back.unlock_gen, 7);

  std::string flipped = cookie;
  // Choosing between two letters guarantees a real change, even if the character was already 'a'.
  flipped[2] = flipped[2] == 'a' ? 'b' : 'a';
  // The last sample keeps the genuine part before the dot and replaces only what follows, so a
  // readable payload is not enough.
  for (const std::string& bad : {flipped, cookie.substr(0, cookie.size() - 1), std::string("garbage"), std::string(),
                                 cookie.substr(0, cookie.find('.')) + "." + std::string(64, '0')}) {
    // Decoding a bad cookie does not throw; it returns a session with neither field set.
    Session none = decode_session(bad);
    EXPECT_FALSE(none.active_id) << bad;
    EXPECT_FALSE(none.unlock_gen) << bad;
  }
  // A key drawn by another process start no longer verifies.
  init_session_key();
  EXPECT_FALSE(decode_session(cookie).active_id);
}

TEST(SessionCookie, SetCookieCarriesTheAttributesAndExpiresWhenCleared) {
  Session s;
  s.bind("c", 1);
  std::string header = session_set_cookie(s);
  EXPECT_NE(header.find("HttpOnly"), std::string::npos);
  EXPECT_NE(header.find("SameSite=Strict"), std::string::npos);
  // Clearing turns the header into a deletion, since a browser drops a cookie whose Max-Age is 0.
  s.clear();
  EXPECT_NE(session_set_cookie(s).find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(cookie_value("a=1; session=xyz; b=2", "session"), "xyz");
  EXPECT_EQ(cookie_value("a=1", "session"), "");
}

}  // namespace
}  // namespace quilby
