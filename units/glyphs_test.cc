/*
 * Checks the code page 437 glyph lookups against known characters, in both directions and as
 * UTF-8; the shared table is built through iconv at the first lookup, so without a CP437 converter
 * the upper codes fail here.
 */
#include "units/glyphs.h"

#include <gtest/gtest.h>

namespace {

TEST(Glyphs, CodePage437ToUnicode) {
  const struct {
    uint8_t code;
    char32_t glyph;
  } cases[] = {{'A', U'A'},         {' ', U' '},         {0x00, U' '},        {0x01, U'\u263A'},
               {0x03, U'\u2665'},   {0x18, U'\u2191'},   {0x19, U'\u2193'},   {0x1A, U'\u2192'},
               {0x1B, U'\u2190'},   {0x7F, U'\u2302'},   {0x84, U'\u00E4'},   {0xB1, U'\u2592'},
               {0xB3, U'\u2502'},   {0xC9, U'\u2554'},   {0xCD, U'\u2550'},   {0xBC, U'\u255D'},
               {0xDA, U'\u250C'},   {0xFB, U'\u221A'},   {0xE1, U'\u00DF'}};
  // The cast prints a failing code as a number; a uint8_t would stream as a raw character.
  for (const auto& c : cases) EXPECT_EQ(glyphs::Unicode(c.code), c.glyph) << int(c.code);
  // In UTF-8: one, two and three bytes.
  EXPECT_EQ(glyphs::Utf8('A'), "A");
  // U+00E4 splits into C0h | 3 and 80h | 24h.
  EXPECT_EQ(glyphs::Utf8(0x84), "\xC3\xA4");
  EXPECT_EQ(glyphs::Utf8(0x1B), "\xE2\x86\x90");
  EXPECT_EQ(glyphs::Utf8(0xC9), "\xE2\x95\x94");
}

TEST(Glyphs, TypedCharactersBackToCodePage437) {
  EXPECT_EQ(glyphs::ToCP437(U'a'), 'a');
  EXPECT_EQ(glyphs::ToCP437(U'\u00E4'), 0x84);
  EXPECT_EQ(glyphs::ToCP437(U'\u00E9'), 0x82);
  EXPECT_EQ(glyphs::ToCP437(U'\u20AC'), -1);  // no euro sign in code page 437
  // Starts at 80h because the reverse search does: 01h gives U+263A, which comes back as -1.
  // Passing also proves the upper glyphs distinct, as the first match wins.
  for (int c = 0x80; c < 256; ++c) EXPECT_EQ(glyphs::ToCP437(glyphs::Unicode(c)), c) << c;
}

TEST(Glyphs, Utf8OfEveryWidth) {
  EXPECT_EQ(glyphs::Utf8('A'), "A");
  EXPECT_EQ(glyphs::Utf8(0x84), "\xC3\xA4");          // ä, two bytes
  EXPECT_EQ(glyphs::Utf8(0xC9), "\xE2\x95\x94");      // ╔, three bytes
  EXPECT_EQ(glyphs::Utf8(0x01), "\xE2\x98\xBA");      // ☺ of the control range
}

}  // namespace
