// UTF-8 decoding: only shortest forms of scalar values are letters; every
// other byte stands for one replacement character.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Utf8.h"

namespace {

constexpr char32_t kBad = 0xFFFD;

// A bad sequence costs one replacement for each of its bytes, not one in all: "\xe0\x80\xaf" gives
// three. A letter that cuts a sequence short is kept, so "\xe2\x82z" gives two replacements and
// then z.
TEST(Utf8Test, DecodesShortestFormsAndReplacesEveryBadByte) {
  struct Case {
    const char* name;
    // A std::string can hold the zero byte of the NUL case, which passes its length of 2 because a
    // plain literal would end at that byte.
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"ASCII", "a\x7f", U"a\x7f"},
      {"NUL in its one-byte form", std::string("\0a", 2), std::u32string(U"\0a", 2)},
      {"each length at its lowest value", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", U"\x80\x800\x10000"},
      {"each length at its highest value", "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", U"\x7ff\xffff\x10ffff"},
      {"Hindi and Arabic", "\xe0\xa4\xad\xd8\xb3", U"\x92d\x633"},
      {"overlong NUL", "\xc0\x80", {kBad, kBad}},
      {"overlong two-byte form of ASCII", "\xc1\xbf", {kBad, kBad}},
      {"overlong three-byte form", "\xe0\x80\xaf", {kBad, kBad, kBad}},
      {"overlong three-byte form of U+07FF", "\xe0\x9f\xbf", {kBad, kBad, kBad}},
      {"overlong four-byte form", "\xf0\x80\x80\xaf", {kBad, kBad, kBad, kBad}},
      {"overlong four-byte form of U+FFFF", "\xf0\x8f\xbf\xbf", {kBad, kBad, kBad, kBad}},
      {"first surrogate", "\xed\xa0\x80", {kBad, kBad, kBad}},
      {"last surrogate", "\xed\xbf\xbf", {kBad, kBad, kBad}},
      {"just past U+10FFFF", "\xf4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"lead byte past U+10FFFF", "\xf5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
      {"five-byte lead", "\xf8\x88\x80\x80\x80", {kBad, kBad, kBad, kBad, kBad}},
      {"stray continuation between letters", "a\x80z", {U'a', kBad, U'z'}},
      {"cut off by a letter", "\xe2\x82z", {kBad, kBad, U'z'}},
      {"cut off at the end", "ab\xe2\x82", {U'a', U'b', kBad, kBad}},
  };
  for (const Case& c : cases) {
    std::u32string got = rt::decodeUtf8(c.bytes);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(Utf8Test, EncodingRoundTripsThroughDecoding) {
  // The samples stand on both sides of each step in length: 0x7F takes one byte and 0x80 two,
  // 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four. 0xD7FF and 0xE000 border the
  // surrogates, which are not scalar values and so cannot round-trip.
  const char32_t samples[] = {0,      0x41,   0x7F,   0x80,   0x7FF,   0x800,   0x92D,
                              0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  for (char32_t c : samples) {
    std::string bytes;
    rt::appendUtf8(bytes, c);
    EXPECT_EQ(rt::decodeUtf8(bytes), std::u32string(1, c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
