/*
 * Checks two pure functions on addresses, one deciding which may be opened and one encoding text
 * for use inside them. Each test runs a table of inputs and names the failing one in brackets, so
 * that blanks at its ends show.
 */
#include <gtest/gtest.h>

#include "platform/services/Services.h"

namespace {

TEST(Address, OnlyWebMailAndStoreAddressesMayBeOpened) {
  struct Case {
    // A std::string, not a C string, so that a case can hold a zero byte: 20 characters, the zero
    // and the x make the 22 given there.
    std::string url;
    bool openable;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=org.example.app", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/Path", true},
      {"mailto:feedback@example.org?subject=Hi%20there", true},
      {"MailTo:someone@example.org", true},
      {"market://details?id=org.example.app", true},
      {"https://example.org/खोज", true},  // non-ASCII text in a path is still one address
      {"", false},
      {"example.org", false},
      {"://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"ftp://example.org", false},
      {"https:", false},
      {"https:example.org", false},
      {"https:///etc/passwd", false},
      {"mailto:", false},
      {"https://example.org/a b", false},
      {" https://example.org", false},
      {"https://example.org/\nSet-Cookie:x", false},
      {"https://example.org/\t", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://example.org/\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::isOpenableAddress(c.url), c.openable) << "[" << c.url << "]";
}

// Encoding works on bytes, not characters: each Devanagari letter becomes three groups in
// upper-case hex. A space becomes %20, and a plus sign is encoded too.
TEST(Address, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string text, encoded;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"50% & more=yes?#/", "50%25%20%26%20more%3Dyes%3F%23%2F"},
      {"line\nbreak", "line%0Abreak"},
      {"+", "%2B"},
      {"भाग 2", "%E0%A4%AD%E0%A4%BE%E0%A4%97%202"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::percentEncode(c.text), c.encoded) << "[" << c.text << "]";
}

}  // namespace
