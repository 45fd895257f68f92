// File names on the disk are UTF-8; the program's fonts hold one glyph per byte (Windows-1252).
// Names are shown through displayFromUtf8 and typed text becomes a name through utf8FromDisplay.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"

using namespace topo::platform;

// Checks the conversion in both directions by comparing exact bytes: a table of UTF-8 names
// against their shown text, then each display byte from 32 to 255 turned into UTF-8 and back. A
// well-formed character without a glyph becomes one question mark however many bytes it takes,
// while malformed input gives one mark per byte, so the surrogate ED A0 80 gives three.
TEST(TextEncoding, NamesAreShownWithTheFontsGlyphsAndAQuestionMarkForTheRest) {
  struct Case {
    const char* utf8;
    const char* shown;
    const char* what;
  };
  const Case cases[] = {
      {"plan.t2d", "plan.t2d", "ASCII stays"},
      {"caf\xC3\xA9.t2d", "caf\xE9.t2d", "e acute is one byte, not two"},
      {"\xC3\x80\xC3\xBF", "\xC0\xFF", "the ends of Latin-1"},
      {"\xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xC5\x92", "\x80 \x93\x94 \x8C", "euro, quotes and OE of the fonts"},
      {"\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.t2d", "????.t2d", "Cyrillic has no glyphs: one mark each"},
      {"\xF0\x9F\x98\x80", "?", "a four-byte character is one mark"},
      {"a\xE9.t2d", "a?.t2d", "a Latin-1 byte is not UTF-8"},
      {"\xC3", "?", "a cut sequence"},
      {"\xC0\xAF", "??", "an overlong form"},
      {"\xED\xA0\x80", "???", "a surrogate"},
      {"\xF4\x90\x80\x80", "????", "above U+10FFFF"},
      {"\xC2\x85", "?", "a C1 control character has no glyph"},
      {"new\nline", "new?line", "nor has a line feed"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayFromUtf8(c.utf8), c.shown) << c.what;
}

TEST(TextEncoding, TypedBytesBecomeUtf8AndEveryGlyphComesBackTheSame) {
  EXPECT_EQ(utf8FromDisplay("caf\xE9.t2d"), "caf\xC3\xA9.t2d");
  EXPECT_EQ(utf8FromDisplay("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(utf8FromDisplay("plain"), "plain");
  for (int b = 32; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    // Zero means that the byte has no character, so the round trip below does not apply to it.
    if (codepointOfDisplayByte(static_cast<uint8_t>(b)) == 0) {
      EXPECT_EQ(utf8FromDisplay(one), one) << b;  // no character: kept as it came
      continue;
    }
    EXPECT_EQ(displayFromUtf8(utf8FromDisplay(one)), one) << b;
    EXPECT_EQ(displayByteOf(codepointOfDisplayByte(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(displayByteOf(0x20AC), 0x80);
  EXPECT_EQ(displayByteOf(0x0430), -1);
  // The argument is a code point, not a byte: U+0085 is a control character and gives -1, although
  // byte 0x85 has a glyph in Windows-1252.
  EXPECT_EQ(displayByteOf(0x85), -1);
  EXPECT_EQ(displayByteOf('\n'), -1);
}
