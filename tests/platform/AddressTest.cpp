#include <gtest/gtest.h>

#include "platform/services/Services.h"

namespace {

TEST(Address, OnlyWebMailAndStoreAddressesMayBeOpened) {
  struct Case {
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
      // Percent-encoded controls and text are text like any other; only raw ones are refused.
      {"mailto:a@example.org?body=line%0D%0Abreak%00", true},
      {"https://example.org/%E0%A4%96%FF", true},
      {"https://example.org/\xEF\xBF\xBD", true},  // a real U+FFFD is a character
      {"https://example.org/\U0001F600?q=\u00E9", true},
      {"https://example.org/\u0085next", false},  // C1 controls: NEL, CSI, and the ends of the range
      {"https://example.org/\u009B2J", false},
      {"https://example.org/\u0080", false},
      {"https://example.org/\u009F", false},
      {"https://example.org/\u00A0", true},
      {"https://example.org/\xFF", false},  // bytes that are not UTF-8
      {"https://example.org/\xC3", false},
      {"https://example.org/\xE0\xA4", false},
      {"https://example.org/\x80"
       "abc",
       false},
      {"https://example.org/\xC0\xAF", false},          // an overlong slash
      {"https://example.org/\xC1\x81", false},          // an overlong "A"
      {"https://example.org/\xED\xA0\x80", false},      // an encoded surrogate
      {"https://example.org/\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"https://example.org/\xEF\xBF", false},
      {"\xFFhttps://example.org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::isOpenableAddress(c.url), c.openable) << "[" << c.url << "]";
}

TEST(Address, TheCheckSaysWhyAndTheRefusalLineShowsEveryByte) {
  struct Case {
    std::string url, problem, printed;
  } cases[] = {
      {"https://example.org/x", "", "https://example.org/x"},
      {"https://example.org/\u0915%20", "", "https://example.org/\u0915%20"},
      {"https://e.org/\nSet-Cookie:x", "holds a control character (byte 14)", "https://e.org/\\x0ASet-Cookie:x"},
      {"https://e.org/\u0085", "holds a control character (byte 14)", "https://e.org/\\xC2\\x85"},
      {"https://e.org/a\xFF\xFE"
       "b",
       "holds a byte that is not UTF-8 (byte 15)", "https://e.org/a\\xFF\\xFEb"},
      {"https://e.org/ x", "holds a space (byte 14)", "https://e.org/\\x20x"},
      {"https://e.org/a\\b", "", "https://e.org/a\\x5Cb"},
      {"file:///etc/passwd", "is not a web, mail or store address", "file:///etc/passwd"},
      {"https:///etc", "names no host", "https:///etc"},
      {"mailto:", "names nothing after its scheme", "mailto:"},
      {"example.org", "has no scheme", "example.org"},
      {"", "is empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::printableAddress(c.url));
    EXPECT_EQ(rt::addressProblem(c.url), c.problem);
    EXPECT_EQ(rt::printableAddress(c.url), c.printed);
    if (!c.problem.empty()) {
      EXPECT_EQ(rt::refusedAddressLine(c.url), "refused to open \"" + c.printed + "\": it " + c.problem);
    }
  }
  // Other text in the same lines (an entry's title) keeps its spaces.
  EXPECT_EQ(rt::printableText("दो शब्द\n\\\xFF"), "दो शब्द\\x0A\\x5C\\xFF");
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
